// SPDX-License-Identifier: MIT
#include "view_layout.h"

#include <algorithm>

#include "histogram_scale.h"
#include "picture_fit.h"
#include "preview.h"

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

}  // namespace

std::size_t merge_factor(const cell_histograms& cells, std::size_t columns, std::size_t rows) {
  return std::max(
      {std::size_t{1}, ceil_div(cells.columns(), columns), ceil_div(cells.pixel_rows(), 2 * rows)});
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

}  // namespace rawstretch
