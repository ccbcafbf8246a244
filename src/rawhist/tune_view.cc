// SPDX-License-Identifier: MIT
#include "tune_view.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace rawstretch {

namespace {

std::size_t ceil_div(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

// The picture within `columns` x `rows` cells: picture pixels are merged
// k x k (summing their histograms' mapped levels) with the least k that fits,
// which keeps the aspect ratio and draws the full-size picture where it fits.
void render_picture(std::string& text, const cell_histograms& cells, const stretch_table& table,
                    std::size_t columns, std::size_t rows, colour_mode mode) {
  const std::size_t width = cells.columns();
  const std::size_t height = cells.pixel_rows();
  if (height == 0) {
    text += std::string("(no full line)").substr(0, columns) + "\n";
    for (std::size_t r = 1; r < rows; ++r) text += "\n";
    return;
  }
  const std::size_t k =
      std::max({std::size_t{1}, ceil_div(width, columns), ceil_div(height, 2 * rows)});
  std::vector<std::uint64_t> sums;
  cells.mapped_sums(table, sums);
  const std::size_t merged_width = ceil_div(width, k);
  const std::size_t merged_height = ceil_div(height, k);
  // The mean mapped level of merged pixel (x, y), rounded as --preview does.
  const auto level = [&](std::size_t x, std::size_t y) {
    std::uint64_t sum = 0;
    std::uint64_t pixels = 0;
    for (std::size_t row = y * k; row < std::min(height, (y + 1) * k); ++row) {
      for (std::size_t column = x * k; column < std::min(width, (x + 1) * k); ++column) {
        sum += sums[row * width + column];
        pixels += cells.pixels(column, row);
      }
    }
    // Every merged pixel holds at least one picture pixel, which holds at
    // least one image pixel; the test keeps the analysers sure of it.
    return pixels == 0 ? 0 : static_cast<int>((sum + pixels / 2) / pixels);
  };
  std::size_t drawn = 0;
  for (std::size_t y = 0; y < merged_height; y += 2, ++drawn) {
    const bool lower = y + 1 < merged_height;
    for (std::size_t x = 0; x < merged_width; ++x) {
      append_cell(text, mode, level(x, y), lower ? level(x, y + 1) : 0, lower);
    }
    text += row_end(mode);
  }
  for (; drawn < rows; ++drawn) text += "\n";
}

// One character per bin of levels, from the ascii ramp scaled to the
// largest bin (a bin with pixels is never blank); '[' marks the low bound,
// ']' the high one, '|' both.
std::string histogram_line(const level_counts& counts, stretch_bounds bounds, std::size_t width) {
  static const char ramp[] = " .:-=+*#%@";
  const std::size_t bins = std::min<std::size_t>(width, 256);
  std::vector<std::uint64_t> bin(bins, 0);
  std::uint64_t largest = 0;
  for (std::size_t v = 0; v < 256; ++v) {
    std::uint64_t& b = bin[v * bins / 256];
    b += counts.count[v];
    largest = std::max(largest, b);
  }
  std::string line(bins, ' ');
  for (std::size_t b = 0; b < bins; ++b) {
    if (bin[b] == 0) continue;
    const std::uint64_t step = (bin[b] * 9 + largest / 2) / largest;
    line[b] = ramp[std::max<std::uint64_t>(step, 1)];
  }
  const auto column = [&](std::int32_t level) {
    return static_cast<std::size_t>(std::clamp(level, 0, 255)) * bins / 256;
  };
  const std::size_t low = column(bounds.low);
  const std::size_t high = column(bounds.high);
  line[low] = '[';
  line[high] = low == high ? '|' : ']';
  return line;
}

std::string percent(std::uint64_t part, std::uint64_t total) {
  char text[32];
  (void)std::snprintf(
      text, sizeof text, "%.2f%%",
      total == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(total));
  return text;
}

// The bounds, and the shares of pixels at or beyond the low and the high
// bound (those become 1 and 254).
std::string bounds_text(const level_counts& counts, stretch_bounds bounds) {
  std::string text =
      "low " + std::to_string(bounds.low) + "  high " + std::to_string(bounds.high) + "  ";
  if (bounds.low == bounds.high) return text + "equal: every pixel becomes 1";
  std::uint64_t at_low = 0;
  std::uint64_t at_high = 0;
  const bool inverted = bounds.low > bounds.high;
  for (std::int32_t v = 0; v < 256; ++v) {
    const std::uint64_t n = counts.count[v];
    if (inverted ? v >= bounds.low : v <= bounds.low) at_low += n;
    if (inverted ? v <= bounds.high : v >= bounds.high) at_high += n;
  }
  const std::uint64_t total = counts.total();
  return text + "clipped " + percent(at_low, total) + " / " + percent(at_high, total) +
         (inverted ? " inverted" : "");
}

// The bounds, then the longest account of the keys that fits.
std::string status_line(const level_counts& counts, stretch_bounds bounds, std::size_t width) {
  static const char* const legends[] = {
      "   Left/Right: low  Down/Up: high  Shift or PgUp/PgDn: by 10  a: suggested  s: swap  "
      "Enter: accept  q: quit",
      "   Left/Right: low  Down/Up: high  Shift: by 10  a: suggested  s: swap  Enter: accept  "
      "q: quit",
      "   arrows: bounds  a: suggested  s: swap  Enter: accept  q: quit",
      "   arrows  a  s  Enter  q",
      "",
  };
  const std::string text = bounds_text(counts, bounds);
  for (const char* legend : legends) {
    std::string line = text + legend;
    if (line.size() <= width) return line;
  }
  return text.substr(0, width);
}

}  // namespace

std::string render_view(const cell_histograms& cells, const level_counts& counts,
                        stretch_bounds bounds, terminal_size size, colour_mode mode) {
  const auto columns = static_cast<std::size_t>(std::clamp(size.columns, 1, max_screen_side));
  const auto rows = static_cast<std::size_t>(std::clamp(size.rows, 1, max_screen_side));
  std::string text;
  // Room for the picture's cells at their longest (two 24-bit greys and a
  // block), a line end for each row, the histogram and the status line, so
  // that the text is never moved while it grows.
  const std::size_t cells_shown =
      std::min(columns, cells.columns()) * std::min(rows, ceil_div(cells.pixel_rows(), 2) + 1);
  text.reserve(cells_shown * 40 + rows * 5 + 512);
  if (rows >= 3) {
    render_picture(text, cells, make_stretch_table(build_level_table(), bounds), columns, rows - 2,
                   mode);
  }
  if (rows >= 2) text += histogram_line(counts, bounds, columns) + "\n";
  text += status_line(counts, bounds, columns) + "\n";
  return text;
}

namespace {

// The columns `line` takes: its characters, less the bytes that continue
// one (UTF-8) and the control sequences (ESC [ ... final byte).
std::size_t columns_taken(const char* line, std::size_t size) {
  std::size_t taken = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == 0x1b && i + 1 < size && line[i + 1] == '[') {
      i += 2;
      while (i < size && (static_cast<unsigned char>(line[i]) < 0x40 ||
                          static_cast<unsigned char>(line[i]) > 0x7E)) {
        ++i;
      }
      continue;
    }
    if ((c & 0xC0) != 0x80) ++taken;
  }
  return taken;
}

}  // namespace

std::string screen_update(const std::string& screen, terminal_size size) {
  const auto columns = static_cast<std::size_t>(std::max(size.columns, 1));
  const auto rows = static_cast<std::size_t>(std::max(size.rows, 1));
  std::string out = "\x1b[H";
  const auto lines = static_cast<std::size_t>(std::count(screen.begin(), screen.end(), '\n'));
  out.reserve(screen.size() + 5 * lines + 16);
  std::size_t start = 0;
  std::size_t drawn = 0;
  while (start < screen.size()) {
    std::size_t end = screen.find('\n', start);
    if (end == std::string::npos) end = screen.size();
    // No line end after the last line, which would scroll.
    if (drawn > 0) out += "\r\n";
    out.append(screen, start, end - start);
    if (columns_taken(screen.data() + start, end - start) < columns) out += "\x1b[K";
    ++drawn;
    start = end + 1;
  }
  if (drawn == 0) return out + "\x1b[J";
  // The rows below, if any: from the start of the next row, since the
  // cursor may wait on the last column of a full line.
  if (drawn < rows) out += "\r\n\x1b[J";
  return out;
}

}  // namespace rawstretch
