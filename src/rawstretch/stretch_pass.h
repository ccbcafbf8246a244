// SPDX-License-Identifier: MIT
// The single pass over the image: lines in, stretched lines out, progress on
// the console.
#ifndef RAWSTRETCH_STRETCH_PASS_H
#define RAWSTRETCH_STRETCH_PASS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "level_mapping.h"
#include "line_reader.h"
#include "raw_files.h"

namespace rawstretch {

// Progress is shown for every line whose index is a multiple of this.
constexpr std::int64_t progress_interval = 100;

// Writes "<index>\n" progress lines to the console, each flushed so that a
// terminal or a pipe's reader sees it at once. Throws failure if the console
// cannot be written.
class progress_writer {
 public:
  explicit progress_writer(std::FILE* console) : console_(console) {}
  // Shows progress for every line before `end_line` not yet reported whose
  // index is a multiple of progress_interval.
  void lines_before(std::uint64_t end_line);

 private:
  std::FILE* console_;
  std::uint64_t next_ = 0;
};

// Maps every full line among the first max_lines lines of `in` through
// `table` into `out` (start()ed); a partial last line is dropped. A line's
// progress is shown once it has been read in full (for lines of up to a
// block, before any of it is written). A line_length of 0 counts max_lines
// empty lines. A pass that ends early (the input changed size, a read or
// write failed, the console could not be written) cuts the output back to
// the whole lines the file holds and throws failure saying so; an output
// that cannot be cut (a pipe) is said to end in a partial line. A stop cuts
// it back the same way (stop.h).
void stretch_pass(input_source& in, output_file& out, std::int32_t line_length,
                  const stretch_table& table, progress_writer& progress);

}  // namespace rawstretch

#endif
