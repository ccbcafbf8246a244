#include "stretch_pass.h"

#include <cerrno>

#include "failure.h"

namespace rawstretch {

void progress_writer::lines_before(std::int64_t end_line) {
  for (; next_ < end_line; next_ += progress_interval) {
    errno = 0;
    if (std::fprintf(console_, "%lld\n", static_cast<long long>(next_)) < 0 ||
        (interactive_ && std::fflush(console_) == EOF)) {
      throw io_failure("standard output", errno != 0 ? errno : EIO);
    }
  }
}

void stretch_pass(input_file& in, output_file& out, std::int32_t line_length,
                  const stretch_table& table, progress_writer& progress) {
  if (line_length == 0) {
    // Every read of zero bytes succeeds in full: max_lines empty lines.
    progress.lines_before(max_lines);
    return;
  }
  line_reader reader(in, line_length);
  for (line_reader::piece p = reader.next(); p.size > 0; p = reader.next()) {
    map_line(p.data, p.data, p.size, table);
    // A line is reported before its first byte goes out.
    progress.lines_before(static_cast<std::int64_t>(reader.lines_started()));
    out.write_all(p.data, p.size);
  }
  if (reader.whole_line_bytes() < reader.delivered()) {
    // The file shrank while it was read: keep only the lines that came in full.
    out.truncate(reader.whole_line_bytes());
  }
}

}  // namespace rawstretch
