// SPDX-License-Identifier: MIT
// The one pass: lines in, stretched lines out, progress on the console.
#ifndef RAWSTRETCH_STRETCH_PASS_H
#define RAWSTRETCH_STRETCH_PASS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "level_mapping.h"
#include "line_reader.h"
#include "raw_files.h"

namespace rawstretch {

constexpr std::int64_t progress_interval = 100;

// Writes a flushed "<index>\n" for every progress_interval-th line. Throws
// failure if the console cannot be written.
class progress_writer {
 public:
  explicit progress_writer(std::FILE* console) : console_(console) {}
  // Reports the lines before `end_line` not yet reported.
  void lines_before(std::uint64_t end_line);

 private:
  std::FILE* console_;
  std::uint64_t next_ = 0;
};

// Maps the full lines among the first max_lines of `in` through `table` into
// `out` (start()ed), showing a line's progress once it is read in full. A
// pass that ends early cuts the output back to whole lines and throws
// failure saying so (or that a pipe ends in a partial line); so does a stop.
void stretch_pass(input_source& in, output_file& out, std::int32_t line_length,
                  const stretch_table& table, progress_writer& progress);

}  // namespace rawstretch

#endif
