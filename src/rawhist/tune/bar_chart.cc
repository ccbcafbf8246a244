// SPDX-License-Identifier: MIT
#include "bar_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace rawstretch {

namespace {

// Each column's height as a share of the highest (0 for a column without
// pixels, above 0 for one with): its levels' mean count, or log(1 + mean).
std::vector<double> column_heights(const level_counts& counts, const histogram_scale& scale,
                                   bool log_counts) {
  std::vector<double> heights(scale.columns(), 0.0);
  double highest = 0.0;
  for (std::size_t c = 0; c < heights.size(); ++c) {
    const level_range levels = scale.levels_at(c);
    std::uint64_t sum = 0;
    for (std::int32_t v = levels.first; v <= levels.last; ++v) {
      sum += counts.count[static_cast<std::size_t>(v)];
    }
    double h = static_cast<double>(sum) / static_cast<double>(levels.last - levels.first + 1);
    if (log_counts) h = std::log1p(h);
    heights[c] = h;
    highest = std::max(highest, h);
  }
  if (highest > 0.0) {
    for (double& h : heights) h /= highest;
  }
  return heights;
}

// `share` of `steps`, rounded, and at least 1 where the share is above 0.
std::size_t steps_of(double share, std::size_t steps) {
  if (share <= 0.0) return 0;
  const auto n = static_cast<std::size_t>(std::lround(share * static_cast<double>(steps)));
  return std::clamp<std::size_t>(n, 1, steps);
}

// '[' under the low bound's column, ']' under the high one's, '|' where
// they share one, over `line`.
void mark_bounds(std::string& line, const histogram_scale& scale, stretch_bounds bounds) {
  const std::size_t low = scale.column_of(bounds.low);
  const std::size_t high = scale.column_of(bounds.high);
  line[low] = '[';
  line[high] = low == high ? '|' : ']';
}

// The stretch's line over `rows` rows of the histogram's columns in
// braille dots, 2 x 4 to a cell: a straight line, joined, from the middle
// of the low bound's level at the foot to the high bound's at the top (as
// the histogram's picture in pixels draws it); each cell's dots as the bits
// of its braille character, row by row.
std::vector<std::uint8_t> line_dots(const histogram_scale& scale, stretch_bounds bounds,
                                    std::size_t rows) {
  const std::size_t columns = scale.columns();
  std::vector<std::uint8_t> cells(columns * rows, 0);
  const level_range shown = scale.levels();
  const double per_level =
      2.0 * static_cast<double>(columns) / static_cast<double>(shown.last - shown.first + 1);
  const auto x_of = [&](std::int32_t v) {
    return (static_cast<double>(v - shown.first) + 0.5) * per_level;
  };
  const double x0 = x_of(bounds.low);
  const double x1 = x_of(bounds.high);
  const double foot = static_cast<double>(4 * rows - 1);
  // The bit of dot (x, y) within its cell: 1, 2, 4, 64 down the left
  // column, 8, 16, 32, 128 down the right.
  static const std::uint8_t bits[2][4] = {{1, 2, 4, 64}, {8, 16, 32, 128}};
  const auto dot_column = [&](std::size_t x, double from, double to) {
    const auto top = static_cast<std::size_t>(std::lround(std::min(from, to)));
    const auto bottom = static_cast<std::size_t>(std::lround(std::max(from, to)));
    for (std::size_t y = top; y <= bottom && y < 4 * rows; ++y) {
      cells[(y / 4) * columns + x / 2] |= bits[x % 2][y % 4];
    }
  };
  const double width = static_cast<double>(2 * columns);
  if (x0 == x1) {
    if (x0 >= 0.0 && x0 < width) dot_column(static_cast<std::size_t>(x0), 0.0, foot);
    return cells;
  }
  const auto y_at = [&](double x) {
    return foot * (1.0 - std::clamp((x - x0) / (x1 - x0), 0.0, 1.0));
  };
  const double left = std::min(x0, x1);
  const double right = std::max(x0, x1);
  const double first = std::max(0.0, std::floor(left));
  const double last = std::min(width - 1.0, std::floor(right));
  if (last < first) return cells;
  for (auto x = static_cast<std::size_t>(first); x <= static_cast<std::size_t>(last); ++x) {
    const auto at = static_cast<double>(x);
    dot_column(x, y_at(std::max(at, left)), y_at(std::min(at + 1.0, right)));
  }
  return cells;
}

// The rows that the dots of `mask` within `bits` (a column's, or both)
// lie on: the top and the bottom one (4 and -1: none), their sum and count.
struct dot_rows {
  int top = 4;
  int bottom = -1;
  int sum = 0;
  int count = 0;
};

dot_rows rows_of(std::uint8_t mask, std::uint8_t bits = 0xFF) {
  static const std::uint8_t row_bits[4] = {1 | 8, 2 | 16, 4 | 32, 64 | 128};
  dot_rows rows;
  for (int row = 0; row < 4; ++row) {
    if ((mask & bits & row_bits[row]) == 0) continue;
    rows.top = std::min(rows.top, row);
    rows.bottom = row;
    rows.sum += row;
    ++rows.count;
  }
  return rows;
}

// The rows of dots between a cell's highest and lowest dot (0: one row).
int dot_rows_spanned(std::uint8_t mask) {
  const dot_rows rows = rows_of(mask);
  return rows.count == 0 ? 0 : rows.bottom - rows.top;
}

// The ascii character nearest a cell's braille dots of the line: '/' or
// '\\' where they cross the cell's height (`rising`: the line's way where
// the dots do not tell; '|' for a `vertical` line, one that climbs three
// rows a column or more), else '_' low in the cell and '-' higher.
const char* ascii_stroke(std::uint8_t mask, bool rising, bool vertical) {
  const dot_rows all = rows_of(mask);
  if (all.bottom - all.top < 2) return 2 * all.sum >= 3 * all.count ? "_" : "-";
  const dot_rows left = rows_of(mask, 1 | 2 | 4 | 64);
  const dot_rows right = rows_of(mask, 8 | 16 | 32 | 128);
  if (left.count == 0 || right.count == 0) return vertical ? "|" : rising ? "/" : "\\";
  // Rising where the right column's dots lie higher, at the top or the
  // foot; where they are alike, as the whole line goes.
  if (right.top != left.top) return right.top < left.top ? "/" : "\\";
  if (right.bottom != left.bottom) return right.bottom < left.bottom ? "/" : "\\";
  return rising ? "/" : "\\";
}

}  // namespace

// One character per column from the ascii ramp, with the bounds marked.
std::string histogram_line(const level_counts& counts, const histogram_scale& scale,
                           stretch_bounds bounds, bool log_counts) {
  static const char ramp[] = " .:-=+*#%@";
  const std::vector<double> heights = column_heights(counts, scale, log_counts);
  std::string line(scale.columns(), ' ');
  for (std::size_t c = 0; c < line.size(); ++c) line[c] = ramp[steps_of(heights[c], 9)];
  mark_bounds(line, scale, bounds);
  return line;
}

// The bar chart in `rows` rows, the stretch's line over it, then the line
// of marks and the line of levels.
void render_bars(std::string& text, const level_counts& counts, const histogram_scale& scale,
                 stretch_bounds bounds, std::size_t rows, colour_mode mode, bool log_counts,
                 bool in_pixels) {
  static const char* const blocks[] = {" ",
                                       "\xe2\x96\x81",
                                       "\xe2\x96\x82",
                                       "\xe2\x96\x83",
                                       "\xe2\x96\x84",
                                       "\xe2\x96\x85",
                                       "\xe2\x96\x86",
                                       "\xe2\x96\x87",
                                       "\xe2\x96\x88"};  // U+2581..U+2588
  static const char* const ascii_blocks[] = {" ", ".", ".", ".", ":", ":", ":", ":", "#"};
  const bool ascii = mode == colour_mode::ascii;
  const std::size_t columns = scale.columns();
  const std::vector<double> heights = column_heights(counts, scale, log_counts);
  // The line in braille dots, 2 x 4 to a cell: in colour the dots
  // themselves, in ascii the stroke they come nearest.
  const std::vector<std::uint8_t> dots =
      in_pixels ? std::vector<std::uint8_t>() : line_dots(scale, bounds, rows);
  for (std::size_t r = 0; r < rows && in_pixels; ++r) text += "\n";
  // In ascii, a row where the line climbs across a cell's height shows
  // those cells alone, not the ends of the line entering and leaving them.
  std::vector<bool> climbs(ascii && !in_pixels ? rows : 0, false);
  const level_range shown_levels = scale.levels();
  const double span_columns = std::abs(static_cast<double>(bounds.high - bounds.low)) *
                              static_cast<double>(columns) /
                              static_cast<double>(shown_levels.last - shown_levels.first + 1);
  const bool vertical = static_cast<double>(rows) >= 3.0 * span_columns;
  for (std::size_t i = 0; i < climbs.size() * columns; ++i) {
    if (dot_rows_spanned(dots[i]) >= 2) climbs[i / columns] = true;
  }
  for (std::size_t r = 0; r < rows && !in_pixels; ++r) {
    const std::size_t from_bottom = rows - 1 - r;
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t eighths = steps_of(heights[c], 8 * rows);
      const std::size_t here =
          std::min<std::size_t>(eighths - std::min(eighths, 8 * from_bottom), 8);
      if (!ascii) {
        const std::uint8_t mask = dots[r * columns + c];
        if (mask == 0) {
          text += blocks[here];
        } else {
          // U+2800 and the dots' bits, bright yellow.
          const char braille[] = {'\xe2', static_cast<char>(0xA0 | (mask >> 6)),
                                  static_cast<char>(0x80 | (mask & 0x3F)), '\0'};
          text += "\x1b[93m";
          text += braille;
          text += "\x1b[39m";
        }
      } else {
        const std::uint8_t mask = dots[r * columns + c];
        const bool shown = mask != 0 && (!climbs[r] || dot_rows_spanned(mask) >= 2);
        text +=
            shown ? ascii_stroke(mask, bounds.low <= bounds.high, vertical) : ascii_blocks[here];
      }
    }
    text += "\n";
  }
  std::string marks(columns, ' ');
  mark_bounds(marks, scale, bounds);
  text += marks + "\n";
  std::string scale_line(columns, ' ');
  for (const level_label& label : level_labels(scale)) {
    const std::string number = std::to_string(label.level);
    scale_line.replace(label.column, number.size(), number);
  }
  text += scale_line + "\n";
}

}  // namespace rawstretch
