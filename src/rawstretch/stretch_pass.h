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

// Writes "<index>\n" progress lines to the console and flushes each one, so
// that a terminal or a program reading a pipe sees it at once (there are at
// most max_lines / progress_interval of them). Throws failure if the console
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
// `table` into `out`; a partial last line is dropped, so the output is always
// a whole number of lines. A line's progress is shown once the line has been
// read in full, and for lines of up to a block before any of its bytes are
// written. A line_length of 0 counts max_lines empty lines.
//
// Whenever the pass ends early, the output keeps only the whole lines
// written: if the input changes size while it is read, a read or write fails
// (a full disk) or the console cannot be written, the output is cut back to
// whole lines and the pass throws failure, whose reason says so; an output
// that cannot be cut (a pipe) is said to end in a partial line. A stop
// signal cuts the output back the same way (see stop.h). `out` must
// have been start()ed.
// Memory use is that of a line_reader in whole_lines mode.
void stretch_pass(input_source& in, output_file& out, std::int32_t line_length,
                  const stretch_table& table, progress_writer& progress);

}  // namespace rawstretch

#endif
