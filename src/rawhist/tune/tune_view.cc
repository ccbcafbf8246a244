// SPDX-License-Identifier: MIT
#include "tune_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "picture_fit.h"

namespace rawstretch {

namespace {

std::size_t ceil_div(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

// The rows of the bar chart at least, on a screen of `rows` rows (at least
// tall_histogram_screen): a fifth of them, 3 to 12.
std::size_t least_bar_rows(std::size_t rows) {
  return std::clamp<std::size_t>((rows - 3) / 5, 3, 12);
}

// The lines under the bar chart: the marks, the levels and the status line.
constexpr std::size_t lines_under_bars = 3;

// The picture pixels merged k x k into one shown, with the least k that
// fits `columns` x `rows` cells: the aspect ratio is kept, and the
// full-size picture drawn where it fits.
std::size_t merge_factor(const cell_histograms& cells, std::size_t columns, std::size_t rows) {
  return std::max(
      {std::size_t{1}, ceil_div(cells.columns(), columns), ceil_div(cells.pixel_rows(), 2 * rows)});
}

// The picture as a layout places it: its pixels (half blocks' or the
// screen's) and the character cells it covers.
struct picture_extent {
  std::size_t pixels = 0;
  std::size_t columns = 0;
  std::size_t rows = 1;
};

// The half blocks' picture within `columns` x `rows` cells (at least 1 row).
picture_extent cells_extent(const cell_histograms& cells, std::size_t columns, std::size_t rows) {
  if (cells.pixel_rows() == 0)
    return {0, std::min<std::size_t>(columns, 14), 1};  // the line that says so
  const std::size_t k = merge_factor(cells, columns, rows);
  const std::size_t width = ceil_div(cells.columns(), k);
  const std::size_t height = ceil_div(cells.pixel_rows(), k);
  return {width * height, width, ceil_div(height, 2)};
}

// The picture in pixels within `columns` x `rows` cells: the cells its
// fitted size covers (at least 1 row).
picture_extent pixels_extent(const pixel_picture_area& area, std::size_t columns,
                             std::size_t rows) {
  const picture_fit fit = fit_into(area.image_width, area.image_height,
                                   std::min(columns * area.cell_width, area.most_width),
                                   std::min(rows * area.cell_height, area.most_height));
  return {fit.width * fit.height, std::min(ceil_div(fit.width, area.cell_width), columns),
          std::clamp<std::size_t>(ceil_div(fit.height, area.cell_height), 1, rows)};
}

// The columns `line` takes: its characters, less the bytes that continue
// one (UTF-8) and the control sequences (ESC [ ... final byte); no more
// than `most`, and `read` set to the bytes those take (the control
// sequences before the next character too).
std::size_t columns_taken(const char* line, std::size_t size, std::size_t most = SIZE_MAX,
                          std::size_t* read = nullptr) {
  std::size_t taken = 0;
  std::size_t i = 0;
  for (; i < size; ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == 0x1b && i + 1 < size && line[i + 1] == '[') {
      i += 2;
      while (i < size && (static_cast<unsigned char>(line[i]) < 0x40 ||
                          static_cast<unsigned char>(line[i]) > 0x7E)) {
        ++i;
      }
      continue;
    }
    if ((c & 0xC0) != 0x80) {
      if (taken == most) break;
      ++taken;
    }
  }
  if (read != nullptr) *read = i;
  return taken;
}

// Where a pixel on the screen clips, if it does: half or more of `pixels`.
cell_paint paint_of(std::uint64_t at_low, std::uint64_t at_high, std::uint64_t pixels) {
  if (at_low * 2 >= pixels) return cell_paint::blue;
  if (at_high * 2 >= pixels) return cell_paint::red;
  return cell_paint::grey;
}

const char ascii_low_clip = 'v';
const char ascii_high_clip = '^';

// The picture within `columns` x `rows` cells, its levels mapped through
// `table`; with `clipped`, the pixels that clip there painted.
void render_picture(std::string& text, const cell_histograms& cells, const stretch_table& table,
                    const std::optional<clipped_levels>& clipped, std::size_t columns,
                    std::size_t rows, colour_mode mode) {
  const std::size_t width = cells.columns();
  const std::size_t height = cells.pixel_rows();
  if (height == 0) {
    text += std::string("(no full line)").substr(0, columns) + "\n";
    for (std::size_t r = 1; r < rows; ++r) text += "\n";
    return;
  }
  const std::size_t k = merge_factor(cells, columns, rows);
  std::vector<std::uint64_t> sums;
  cells.mapped_sums(table, sums);
  std::vector<std::uint64_t> at_low;
  std::vector<std::uint64_t> at_high;
  if (clipped) {
    cells.counts_between(clipped->low.first, clipped->low.last, at_low);
    cells.counts_between(clipped->high.first, clipped->high.last, at_high);
  }
  const std::size_t merged_width = ceil_div(width, k);
  const std::size_t merged_height = ceil_div(height, k);
  // The sums of merged pixel (x, y): its mapped levels, its pixels, and
  // those that clip at either end.
  struct merged {
    std::uint64_t sum = 0;
    std::uint64_t pixels = 0;
    std::uint64_t at_low = 0;
    std::uint64_t at_high = 0;
    // The mean mapped level, rounded as --preview does. Every merged pixel
    // holds at least one picture pixel, which holds at least one image
    // pixel; the test keeps the analysers sure of it.
    int level() const { return pixels == 0 ? 0 : static_cast<int>((sum + pixels / 2) / pixels); }
  };
  const auto pixel = [&](std::size_t x, std::size_t y) {
    merged m;
    for (std::size_t row = y * k; row < std::min(height, (y + 1) * k); ++row) {
      for (std::size_t column = x * k; column < std::min(width, (x + 1) * k); ++column) {
        const std::size_t p = row * width + column;
        m.sum += sums[p];
        m.pixels += cells.pixels(column, row);
        if (clipped) {
          m.at_low += at_low[p];
          m.at_high += at_high[p];
        }
      }
    }
    return m;
  };
  std::size_t drawn = 0;
  for (std::size_t y = 0; y < merged_height; y += 2, ++drawn) {
    const bool lower = y + 1 < merged_height;
    for (std::size_t x = 0; x < merged_width; ++x) {
      const merged up = pixel(x, y);
      const merged down = lower ? pixel(x, y + 1) : merged{};
      if (!clipped) {
        append_cell(text, mode, up.level(), down.level(), lower);
        continue;
      }
      if (mode == colour_mode::ascii) {
        // One character for both pixels: marked where half or more of
        // their image pixels together clip.
        switch (
            paint_of(up.at_low + down.at_low, up.at_high + down.at_high, up.pixels + down.pixels)) {
          case cell_paint::blue:
            text += ascii_low_clip;
            break;
          case cell_paint::red:
            text += ascii_high_clip;
            break;
          case cell_paint::grey:
            append_cell(text, mode, up.level(), down.level(), lower);
            break;
        }
        continue;
      }
      const cell_paint up_paint = paint_of(up.at_low, up.at_high, up.pixels);
      const cell_paint down_paint =
          lower ? paint_of(down.at_low, down.at_high, down.pixels) : cell_paint::grey;
      if (up_paint == cell_paint::grey && down_paint == cell_paint::grey) {
        append_cell(text, mode, up.level(), down.level(), lower);
      } else {
        append_painted_cell(text, mode, up.level(), up_paint, down.level(), down_paint, lower);
      }
    }
    text += row_end(mode);
  }
  for (; drawn < rows; ++drawn) text += "\n";
}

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

struct level_label {
  std::size_t column;  // where its number starts
  std::int32_t level;
};

// The levels written under the marks, each from the column that stands for
// it, every `step` levels with room between them.
std::vector<level_label> level_labels(const histogram_scale& scale) {
  const std::size_t columns = scale.columns();
  const level_range shown = scale.levels();
  const auto span = [&](std::int32_t step) {
    const std::int32_t first = (shown.first + step - 1) / step * step;
    if (first + step > shown.last) return columns;
    return scale.column_of(first + step) - scale.column_of(first);
  };
  std::int32_t step = 1;
  for (std::int32_t s : {1, 2, 5, 10, 20, 25, 50, 100}) {
    step = s;
    if (span(s) >= 5) break;
  }
  std::vector<level_label> labels;
  std::size_t free_from = 0;
  for (std::int32_t v = (shown.first + step - 1) / step * step; v <= shown.last; v += step) {
    const std::size_t width = std::to_string(v).size();
    const std::size_t at = scale.column_of(v);
    if (at < free_from || at + width > columns) continue;
    labels.push_back({at, v});
    free_from = at + width + 1;
  }
  return labels;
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

// The ascii character nearest a cell's braille dots of the line: '/' or
// '\\' where they cross the cell's height (`rising`: the line's way where
// the dots do not tell; '|' for a `vertical` line, one that climbs three
// rows a column or more), else '_' low in the cell and '-' higher.
// The rows of dots between a cell's highest and lowest dot (0: one row).
int dot_rows_spanned(std::uint8_t mask) {
  static const std::uint8_t row_bits[4] = {1 | 8, 2 | 16, 4 | 32, 64 | 128};
  int top = 4;
  int bottom = 0;
  for (int row = 0; row < 4; ++row) {
    if ((mask & row_bits[row]) == 0) continue;
    top = std::min(top, row);
    bottom = row;
  }
  return top > bottom ? 0 : bottom - top;
}

const char* ascii_stroke(std::uint8_t mask, bool rising, bool vertical) {
  static const std::uint8_t row_bits[4] = {1 | 8, 2 | 16, 4 | 32, 64 | 128};
  int top = 4;
  int bottom = -1;
  int sum = 0;
  int count = 0;
  for (int row = 0; row < 4; ++row) {
    if ((mask & row_bits[row]) == 0) continue;
    top = std::min(top, row);
    bottom = std::max(bottom, row);
    sum += row;
    ++count;
  }
  // The top and bottom row of each column of dots (4 and -1: none).
  int left_top = 4;
  int right_top = 4;
  int left_bottom = -1;
  int right_bottom = -1;
  for (int row = 0; row < 4; ++row) {
    if ((mask & row_bits[row] & (1 | 2 | 4 | 64)) != 0) {
      left_top = std::min(left_top, row);
      left_bottom = row;
    }
    if ((mask & row_bits[row] & (8 | 16 | 32 | 128)) != 0) {
      right_top = std::min(right_top, row);
      right_bottom = row;
    }
  }
  if (bottom - top >= 2 && (left_top == 4 || right_top == 4)) {
    return vertical ? "|" : rising ? "/" : "\\";
  }
  if (bottom - top >= 2) {
    // Rising where the right column's dots lie higher, at the top or the
    // foot; where they are alike, as the whole line goes.
    if (right_top != left_top) return right_top < left_top ? "/" : "\\";
    if (right_bottom != left_bottom) return right_bottom < left_bottom ? "/" : "\\";
    return rising ? "/" : "\\";
  }
  return 2 * sum >= 3 * count ? "_" : "-";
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

std::string percent(std::uint64_t part, std::uint64_t total) {
  char text[32];
  (void)std::snprintf(
      text, sizeof text, "%.2f%%",
      total == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(total));
  return text;
}

// The status line's fields, each with the space that goes before it: the
// bounds, the notes given, the shares of pixels at or beyond the low and the
// high bound (those become 1 and 254), and which picture is shown.
std::vector<std::string> status_fields(const level_counts& counts, stretch_bounds bounds,
                                       bool before, std::size_t zoom,
                                       const std::vector<std::string>& notes) {
  std::vector<std::string> fields = {"low " + std::to_string(bounds.low),
                                     "  high " + std::to_string(bounds.high)};
  fields.insert(fields.end(), notes.begin(), notes.end());
  if (bounds.low == bounds.high) {
    fields.emplace_back("  equal: every pixel becomes 1");
  } else {
    std::uint64_t at_low = 0;
    std::uint64_t at_high = 0;
    const bool inverted = bounds.low > bounds.high;
    for (std::int32_t v = 0; v < 256; ++v) {
      const std::uint64_t n = counts.count[v];
      if (inverted ? v >= bounds.low : v <= bounds.low) at_low += n;
      if (inverted ? v <= bounds.high : v >= bounds.high) at_high += n;
    }
    const std::uint64_t total = counts.total();
    fields.push_back("  clipped " + percent(at_low, total) + " / " + percent(at_high, total));
    if (inverted) fields.emplace_back(" inverted");
  }
  std::string picture = before ? "  picture: as in the file" : "  picture: stretched";
  if (zoom > 0) picture += ", zoom 1:" + std::to_string(zoom);
  fields.push_back(picture);
  return fields;
}

// The fields, then the longest account of the keys that fits; where not
// even all the fields fit, as many of them as fit, from the first: a field
// is shown whole or not at all, so that no number is ever cut.
std::string status_line(const level_counts& counts, stretch_bounds bounds, bool before,
                        std::size_t zoom, const std::vector<std::string>& notes,
                        std::size_t width) {
  static const char* const legends[] = {
      "   ? help  arrows, mouse: bounds  Enter: accept  q: quit",
      "   ? help  Enter: accept  q: quit",
      "   ? help",
  };
  const std::vector<std::string> fields = status_fields(counts, bounds, before, zoom, notes);
  std::string text;
  for (const std::string& field : fields) text += field;
  for (const char* legend : legends) {
    std::string line = text + legend;
    if (line.size() <= width) return line;
  }
  std::string line;
  for (const std::string& field : fields) {
    if (line.size() + field.size() > width) break;
    line += field;
  }
  return line;
}

// Each line of `left` padded to `column` columns, then the same line of
// `right`, into `text`; as many lines as the longer has.
void join_beside(std::string& text, const std::string& left, const std::string& right,
                 std::size_t column) {
  std::size_t l = 0;
  std::size_t r = 0;
  while (l < left.size() || r < right.size()) {
    std::size_t l_end = std::min(left.find('\n', l), left.size());
    std::size_t r_end = std::min(right.find('\n', r), right.size());
    text.append(left, l, l_end - l);
    const std::size_t taken = columns_taken(left.data() + l, l_end - l);
    if (taken < column) text.append(column - taken, ' ');
    text.append(right, r, r_end - r);
    text += '\n';
    l = std::min(l_end + 1, left.size());
    r = std::min(r_end + 1, right.size());
  }
}

// The keys and mouse actions, as the help shows them.
const char* const help_lines[] = {
    "rawhist --tune: keys and mouse (any key closes this help)",
    "Left, Right     the low bound down or up by 1 (by 10 with Shift)",
    "Down, Up        the high bound down or up by 1 (by 10 with Shift)",
    "PgDn, PgUp      the high bound down or up by 10",
    "mouse           a press on the histogram or on the marks under it sets",
    "                the nearer bound to the level there; a drag moves it",
    "a               back to the suggested bounds",
    "p               clip 0.5%, 1%, 2% or 5% at each end, in turn",
    "s               swap the bounds (an inverted stretch)",
    "c               the clipped pixels: blue at the low bound, red at the",
    "                high one (v, ^ in ascii), where half or more reach it",
    "b               the picture as the file holds it, or stretched",
    "l               the histogram's counts on a linear or a log scale",
    "Enter           accept: write the bounds and exit",
    "q, Esc, Ctrl-C  leave without choosing",
    "Ctrl-Z          suspend (not on Windows)",
    "Over the picture, the level under the pointer shows, and:",
    "[, ]            the low, the high bound to the lowest, highest there",
    "drag            a region: p and the suggested bounds from it; a: all",
    "z               in pixels: actual pixels around the point pressed, a",
    "                drag there moving them; z again: the whole picture",
};

// The help in a box, over the rows of `text` above its last, centred.
void write_help(std::string& text, std::size_t columns) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::size_t inner = 0;
  for (const char* line : help_lines) inner = std::max(inner, std::string(line).size());
  std::vector<std::string> box;
  const std::string border = "+" + std::string(inner + 2, '-') + "+";
  box.push_back(border);
  for (const char* line : help_lines) {
    std::string row = "| " + std::string(line);
    row.resize(inner + 2, ' ');
    box.push_back(row + " |");
  }
  box.push_back(border);
  const std::size_t rows = lines.size() - 1;  // the status line stays
  const std::size_t top = rows > box.size() ? (rows - box.size()) / 2 : 0;
  const std::size_t left = columns > box.front().size() ? (columns - box.front().size()) / 2 : 0;
  for (std::size_t i = 0; i < box.size() && top + i < rows; ++i) {
    lines[top + i] = (std::string(left, ' ') + box[i]).substr(0, columns);
  }
  text.clear();
  for (const std::string& line : lines) text += line + "\n";
}

}  // namespace

clipped_levels clipped_by(stretch_bounds bounds) {
  if (bounds.low == bounds.high) return {{0, 255}, {1, 0}};
  if (bounds.low < bounds.high) return {{0, bounds.low}, {bounds.high, 255}};
  return {{bounds.low, 255}, {0, bounds.high}};
}

level_range histogram_levels(const level_counts& counts, stretch_bounds start,
                             stretch_bounds suggested) {
  std::int32_t lowest = min_level(counts);
  std::int32_t highest = max_level(counts);
  for (const std::int32_t b : {start.low, start.high, suggested.low, suggested.high}) {
    const std::int32_t level = std::clamp(b, 0, 255);
    lowest = std::min(lowest, level);
    highest = std::max(highest, level);
  }
  const std::int32_t margin = std::max(3, (highest - lowest) / 8);
  return {std::max(lowest - margin, 0), std::min(highest + margin, 255)};
}

histogram_scale::histogram_scale(level_range levels, std::size_t width)
    : first_(levels.first), count_(levels.last - levels.first + 1), columns_(width), per_level_(0) {
  const auto count = static_cast<std::size_t>(count_);
  if (count > width) return;
  per_level_ = width / count;
  // As many more levels as the width holds at that many columns each,
  // shared out on either side.
  const auto shown = static_cast<std::int32_t>(std::min<std::size_t>(256, width / per_level_));
  first_ = std::clamp(first_ - (shown - count_) / 2, 0, 256 - shown);
  count_ = shown;
  columns_ = static_cast<std::size_t>(shown) * per_level_;
}

std::size_t histogram_scale::column_of(std::int32_t level) const {
  const auto v = static_cast<std::size_t>(std::clamp(level, first_, first_ + count_ - 1) - first_);
  if (per_level_ != 0) return v * per_level_;
  return v * columns_ / static_cast<std::size_t>(count_);
}

level_range histogram_scale::levels_at(std::size_t column) const {
  if (per_level_ != 0) {
    const auto v = first_ + static_cast<std::int32_t>(column / per_level_);
    return {v, v};
  }
  const auto count = static_cast<std::size_t>(count_);
  const auto start = [&](std::size_t c) {
    return first_ + static_cast<std::int32_t>(ceil_div(c * count, columns_));
  };
  return {start(column), start(column + 1) - 1};
}

int picture_rows_for(terminal_size size) {
  const auto rows = static_cast<std::size_t>(std::clamp(size.rows, 1, max_screen_side));
  if (rows >= static_cast<std::size_t>(tall_histogram_screen)) {
    return static_cast<int>(rows - lines_under_bars - least_bar_rows(rows));
  }
  return static_cast<int>(std::max<std::size_t>(rows, 3) - 2);
}

view_layout layout_view(const cell_histograms& cells, terminal_size size,
                        const std::optional<pixel_picture_area>& pixels) {
  view_layout layout;
  layout.columns = static_cast<std::size_t>(std::clamp(size.columns, 1, max_screen_side));
  layout.rows = static_cast<std::size_t>(std::clamp(size.rows, 1, max_screen_side));
  layout.histogram = layout.rows >= 2;
  layout.picture_room = layout.columns;
  const auto extent = [&](std::size_t columns, std::size_t rows) {
    return pixels ? pixels_extent(*pixels, columns, rows) : cells_extent(cells, columns, rows);
  };
  if (layout.rows < static_cast<std::size_t>(tall_histogram_screen)) {
    layout.picture_rows = layout.rows >= 3 ? layout.rows - 2 : 0;
    layout.histogram_top = layout.picture_rows;
    if (layout.picture_rows > 0) {
      layout.picture_columns = extent(layout.columns, layout.picture_rows).columns;
    }
    return layout;
  }
  const std::size_t least = least_bar_rows(layout.rows);
  const std::size_t room = layout.rows - lines_under_bars - least;
  const picture_extent below = extent(layout.columns, room);
  if (layout.columns >= least_beside_columns + 2) {
    const std::size_t beside_room = layout.columns - least_beside_columns - 1;
    const picture_extent beside = extent(beside_room, layout.rows - 1);
    if (beside.pixels > below.pixels) {
      layout.beside = true;
      layout.picture_rows = layout.rows - 1;
      layout.bar_rows = layout.rows - lines_under_bars;
      layout.picture_room = beside_room;
      layout.picture_columns = beside.columns;
      layout.histogram_left = beside.columns + 1;
      return layout;
    }
  }
  layout.bar_rows = std::min(least + room - below.rows, 2 * least);
  layout.picture_rows = layout.rows - lines_under_bars - layout.bar_rows;
  layout.picture_columns = below.columns;
  layout.histogram_top = layout.picture_rows;
  return layout;
}

cell_block block_under(const cell_histograms& cells, const view_layout& layout, int column, int row,
                       bool onto) {
  if (layout.picture_rows == 0 || cells.pixel_rows() == 0) return {};
  const std::size_t k = merge_factor(cells, layout.picture_room, layout.picture_rows);
  // The cells the picture takes: its merged pixels, two rows to a cell.
  const auto across = static_cast<std::int64_t>(ceil_div(cells.columns(), k));
  const auto down = static_cast<std::int64_t>(ceil_div(ceil_div(cells.pixel_rows(), k), 2));
  std::int64_t c = column;
  std::int64_t r = row;
  if (onto) {
    c = std::clamp<std::int64_t>(c, 0, across - 1);
    r = std::clamp<std::int64_t>(r, 0, down - 1);
  } else if (c < 0 || r < 0 || c >= across || r >= down) {
    return {};
  }
  cell_block block;
  block.column = static_cast<std::size_t>(c) * k;
  block.row = static_cast<std::size_t>(r) * 2 * k;
  block.columns = std::min(cells.columns(), block.column + k) - block.column;
  block.rows = std::min(cells.pixel_rows(), block.row + 2 * k) - block.row;
  return block;
}

terminal_size picture_cells_for(terminal_size size, std::uint64_t line_length,
                                std::uint64_t expected_lines) {
  const terminal_size below{size.columns, picture_rows_for(size)};
  const int columns = std::clamp(size.columns, 1, max_screen_side);
  const int rows = std::clamp(size.rows, 1, max_screen_side);
  const int beside_columns = columns - static_cast<int>(least_beside_columns) - 1;
  if (expected_lines == 0 || rows < tall_histogram_screen || beside_columns < 1) return below;
  const terminal_size beside{beside_columns, rows - 1};
  // The picture's pixels each way, as the cell histograms would make it.
  const auto pixels = [&](terminal_size cells) {
    const preview_layout p =
        make_preview_layout(line_length, expected_lines, cells.columns, cells.rows);
    const std::uint64_t height =
        std::min<std::uint64_t>((expected_lines * p.row_num + p.row_den - 1) / p.row_den,
                                2 * static_cast<std::uint64_t>(cells.rows));
    return static_cast<std::uint64_t>(p.columns) * height;
  };
  return pixels(beside) > pixels(below) ? beside : below;
}

std::optional<level_range> levels_under_pointer(const cell_histograms& cells, level_range levels,
                                                terminal_size size, int column, int row,
                                                bool anywhere,
                                                const std::optional<pixel_picture_area>& pixels) {
  const view_layout layout = layout_view(cells, size, pixels);
  if (!layout.histogram || column < 0 || row < 0) return std::nullopt;
  const std::size_t first_row = layout.histogram_top;
  const std::size_t last_row = layout.rows - 2;  // the row above the status line
  const auto r = static_cast<std::size_t>(row);
  if (!anywhere && (r < first_row || r > last_row)) return std::nullopt;
  const histogram_scale scale(levels, layout.histogram_columns());
  if (static_cast<std::size_t>(column) < layout.histogram_left) {
    if (!anywhere) return std::nullopt;
    return scale.levels_at(0);
  }
  const auto c = static_cast<std::size_t>(column) - layout.histogram_left;
  if (c >= scale.columns()) {
    if (!anywhere) return std::nullopt;
    return scale.levels_at(scale.columns() - 1);
  }
  // Where the levels are written under the bar chart, a column that stands
  // for several levels stands for the one written from it, which a person
  // reads off it.
  if (layout.bar_rows > 0) {
    for (const level_label& label : level_labels(scale)) {
      if (label.column == c) return level_range{label.level, label.level};
    }
  }
  return scale.levels_at(c);
}

std::string render_view(const cell_histograms& cells, const level_counts& counts,
                        level_range levels, stretch_bounds bounds, terminal_size size,
                        colour_mode mode, const view_options& options) {
  const view_layout layout = layout_view(cells, size, options.pixel_area);
  const std::size_t columns = layout.columns;
  std::string text;
  // Room for the picture's cells at their longest (two 24-bit greys and a
  // block), a line end for each row, the histogram and the status line, so
  // that the text is never moved while it grows.
  const std::size_t cells_shown = std::min(columns, cells.columns()) *
                                  std::min(layout.rows, ceil_div(cells.pixel_rows(), 2) + 1);
  const std::size_t bar_cells = std::min<std::size_t>(columns, 256) * (layout.bar_rows + 2);
  text.reserve(cells_shown * 40 + bar_cells * 12 + layout.rows * 5 + 512);
  // Beside, the picture's lines and the histogram's are made apart, then
  // joined row by row.
  std::string picture_part;
  std::string histogram_part;
  std::string& picture = layout.beside ? picture_part : text;
  std::string& histogram = layout.beside ? histogram_part : text;
  if (layout.picture_rows > 0 && options.pixels) {
    picture.append(layout.picture_rows, '\n');
  } else if (layout.picture_rows > 0) {
    stretch_table table;
    if (options.before) {
      for (std::size_t v = 0; v < 256; ++v) table.out[v] = static_cast<std::uint8_t>(v);
    } else {
      table = make_stretch_table(build_level_table(), bounds);
    }
    std::optional<clipped_levels> clipped;
    if (options.clipping) clipped = clipped_by(bounds);
    render_picture(picture, cells, table, clipped, layout.picture_room, layout.picture_rows, mode);
  }
  if (layout.histogram) {
    const histogram_scale scale(levels, layout.histogram_columns());
    if (layout.bar_rows == 0) {
      histogram += histogram_line(counts, scale, bounds, options.log_counts) + "\n";
    } else {
      render_bars(histogram, counts, scale, bounds, layout.bar_rows, mode, options.log_counts,
                  options.histogram_pixels);
    }
  }
  if (layout.beside) join_beside(text, picture_part, histogram_part, layout.histogram_left);
  const std::size_t note = options.note.size() < columns ? options.note.size() : 0;
  text += status_line(counts, bounds, options.before, options.zoom, options.notes, columns - note) +
          options.note.substr(0, note) + "\n";
  if (options.help) write_help(text, columns);
  return text;
}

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
