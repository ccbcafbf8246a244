// SPDX-License-Identifier: MIT
#include "stretch_pass.h"

#include <algorithm>
#include <string>

#include "console.h"
#include "failure.h"
#include "quote.h"

namespace rawstretch {

void progress_writer::lines_before(std::uint64_t end_line) {
  end_line = std::min<std::uint64_t>(end_line, max_lines);
  for (; next_ < end_line; next_ += progress_interval)
    print(console_, std::to_string(next_) + "\n");
}

namespace {

std::string whole_lines(std::uint64_t lines) {
  return std::to_string(lines) + (lines == 1 ? " whole line" : " whole lines");
}

// Cuts the output back to whole lines after an early end and says what it
// holds ("" for a line length of 0). A regular file is measured, since a
// failed write may have stored part of its bytes; a pipe is taken at what
// the writes reported.
std::string keep_whole_lines(output_file& out, std::int32_t line_length) {
  if (line_length <= 0) return "";
  const auto length = static_cast<std::uint64_t>(line_length);
  const std::string name = "output file " + quoted(out.name());
  if (!out.is_regular()) {
    const std::uint64_t lines = out.written() / length;
    return lines * length == out.written()
               ? name + " got " + whole_lines(lines)
               : name + " ends in a partial line after " + whole_lines(lines);
  }
  std::uint64_t held = 0;
  try {
    held = out.size_now();
  } catch (const failure& f) {
    return f.message() + "; it may end in a partial line after " +
           whole_lines(out.written() / length);
  }
  const std::uint64_t lines = held / length;
  const std::uint64_t whole = lines * length;
  if (whole == held) return name + " holds " + whole_lines(lines) + " (no cut was needed)";
  try {
    out.truncate(whole);
  } catch (const failure& f) {
    return f.message() + "; it ends in a partial line after " + whole_lines(lines);
  }
  return name + " cut back to " + whole_lines(lines);
}

std::string joined(const std::string& why, const std::string& consequence) {
  return consequence.empty() ? why : why + "; " + consequence;
}

}  // namespace

void stretch_pass(input_source& in, output_file& out, std::int32_t line_length,
                  const stretch_table& table, progress_writer& progress) {
  line_reader reader(in, line_length, line_reader::mode::whole_lines);
  if (line_length > 0) out.keep_whole_lines_on_stop(static_cast<std::uint64_t>(line_length));
  try {
    for (line_reader::piece p = reader.next(); p.size > 0; p = reader.next()) {
      progress.lines_before(reader.full_lines());
      map_line(p.data, p.data, p.size, table);
      out.write_all(p.data, p.size);
    }
  } catch (const failure& f) {
    throw failure(f.status(), f.what_failed(), joined(f.why(), keep_whole_lines(out, line_length)));
  }
  // The empty lines of a line length of 0 are all complete at once.
  progress.lines_before(reader.full_lines());
  if (reader.changed()) throw reader.change_failure(keep_whole_lines(out, line_length));
  // Only a file whose size vouched for a long line it did not hold gets here.
  if (reader.delivered() != reader.whole_line_bytes()) {
    throw failure(exit_io_error, "input file " + quoted(in.name()),
                  "ended before the size it reported; " + keep_whole_lines(out, line_length));
  }
}

}  // namespace rawstretch
