// SPDX-License-Identifier: MIT
#include "screen_update.h"

#include <algorithm>

#include "text_columns.h"

namespace rawstretch {

std::string screen_update(const std::string& screen, terminal_size size, std::size_t first_row,
                          std::size_t first_column, std::size_t whole_rows) {
  const auto columns = static_cast<std::size_t>(std::max(size.columns, 1));
  const auto rows = static_cast<std::size_t>(std::max(size.rows, 1));
  // The rows above first_row: left as they are, or written from first_column.
  const bool right_part = first_row > 0 && first_column < columns;
  std::string out =
      first_row == 0 || right_part ? "\x1b[H" : "\x1b[" + std::to_string(first_row + 1) + "H";
  const auto lines = static_cast<std::size_t>(std::count(screen.begin(), screen.end(), '\n'));
  out.reserve(screen.size() + 12 * lines + 16);
  std::size_t start = 0;
  std::size_t drawn = 0;
  for (; drawn < first_row && start < screen.size(); ++drawn) {
    const std::size_t end = std::min(screen.find('\n', start), screen.size());
    if (right_part && drawn >= whole_rows) {
      std::size_t left = 0;
      (void)columns_taken(screen.data() + start, end - start, first_column, &left);
      out += "\x1b[" + std::to_string(drawn + 1) + ";" + std::to_string(first_column + 1) + "H";
      out.append(screen, start + left, end - start - left);
      if (columns_taken(screen.data() + start, end - start) < columns) out += "\x1b[K";
    }
    start = end + 1;
  }
  const std::size_t skipped = right_part ? 0 : drawn;
  while (start < screen.size()) {
    std::size_t end = screen.find('\n', start);
    if (end == std::string::npos) end = screen.size();
    // No line end after the last line, which would scroll.
    if (drawn > skipped) out += "\r\n";
    out.append(screen, start, end - start);
    if (columns_taken(screen.data() + start, end - start) < columns) out += "\x1b[K";
    ++drawn;
    start = end + 1;
  }
  if (drawn == skipped) return out + "\x1b[J";
  // The rows below, if any: from the start of the next row, since the
  // cursor may wait on the last column of a full line.
  if (drawn < rows) out += "\r\n\x1b[J";
  return out;
}

}  // namespace rawstretch
