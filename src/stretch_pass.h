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

// Writes "<index>\n" progress lines to the console, flushing each one when
// the console is interactive. Throws failure if the console cannot be written.
class progress_writer {
 public:
  progress_writer(std::FILE* console, bool interactive)
      : console_(console), interactive_(interactive) {}
  // Shows progress for every line before `end_line` not yet reported whose
  // index is a multiple of progress_interval.
  void lines_before(std::int64_t end_line);

 private:
  std::FILE* console_;
  bool interactive_;
  std::int64_t next_ = 0;
};

// Maps every full line among the first max_lines lines of `in` through
// `table` into `out`; a partial last line is dropped, so the output is always
// a whole number of lines. Progress for a line is shown before any of its
// bytes are written. A line_length of 0 counts max_lines empty lines.
// Memory use is that of a line_reader.
void stretch_pass(input_file& in, output_file& out, std::int32_t line_length,
                  const stretch_table& table, progress_writer& progress);

}  // namespace rawstretch

#endif
