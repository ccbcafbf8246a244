// SPDX-License-Identifier: MIT
#include "stretch_pass.h"

#include <algorithm>
#include <cerrno>

#include "failure.h"

namespace rawstretch {

void progress_writer::lines_before(std::uint64_t end_line) {
  end_line = std::min<std::uint64_t>(end_line, max_lines);
  for (; next_ < end_line; next_ += progress_interval) {
    errno = 0;
    if (std::fprintf(console_, "%llu\n", static_cast<unsigned long long>(next_)) < 0 ||
        std::fflush(console_) == EOF) {
      const int error = errno != 0 ? errno : EIO;
      throw io_failure("standard output", error);
    }
  }
}

void stretch_pass(input_file& in, output_file& out, std::int32_t line_length,
                  const stretch_table& table, progress_writer& progress) {
  line_reader reader(in, line_length, line_reader::mode::whole_lines);
  for (line_reader::piece p = reader.next(); p.size > 0; p = reader.next()) {
    progress.lines_before(reader.full_lines());
    map_line(p.data, p.data, p.size, table);
    out.write_all(p.data, p.size);
  }
  // The empty lines of a line length of 0 are all complete at once.
  progress.lines_before(reader.full_lines());
  std::string consequence;
  if (reader.delivered() > reader.whole_line_bytes()) {
    // Part of a line that never came in full has been written.
    if (out.is_regular()) {
      out.truncate(reader.whole_line_bytes());
    } else {
      consequence = "output file " + quoted(out.name()) + " ends in a partial line";
    }
  }
  if (reader.changed()) throw reader.change_failure(consequence);
  // Only a file that reported more than it holds gets here.
  if (!consequence.empty()) {
    throw failure(exit_io_error, "input file " + quoted(in.name()),
                  "ended before the size it reported; " + consequence);
  }
}

}  // namespace rawstretch
