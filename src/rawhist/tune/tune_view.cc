// SPDX-License-Identifier: MIT
#include "tune_view.h"

#include <algorithm>
#include <optional>

#include "bar_chart.h"
#include "half_block_picture.h"
#include "status_line.h"
#include "text_columns.h"

namespace rawstretch {

namespace {

std::size_t ceil_div(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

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

}  // namespace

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
    const stretch_table table = shown_levels_table(bounds, options.before);
    std::optional<clipped_levels> clipped;
    if (options.clipping) clipped = clipped_by(bounds);
    render_half_blocks(picture, cells, table, clipped, layout.picture_room, layout.picture_rows,
                       mode);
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

}  // namespace rawstretch
