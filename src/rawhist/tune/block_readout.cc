// SPDX-License-Identifier: MIT
#include "block_readout.h"

#include <array>
#include <cstdint>

namespace rawstretch {

namespace {

// The first line of picture row `row` (up to pixel_rows()).
std::uint64_t first_line(const cell_histograms& cells, std::size_t row) {
  // Rows can differ in height, so the heights above are summed; `row` equal to pixel_rows() gives
  // the line just past the last row, which image_rect_of needs for a bottom edge.
  std::uint64_t line = 0;
  for (std::size_t r = 0; r < row; ++r) line += cells.row_lines(r);
  return line;
}

// Both ends are inclusive: first 10 and count 2 give "10..11". `count` must be at least 1, as the
// last is first + count - 1.
std::string span(std::size_t first, std::size_t count) {
  if (count == 1) return std::to_string(first);
  return std::to_string(first) + ".." + std::to_string(first + count - 1);
}

}  // namespace

picture_rect image_rect_of(const cell_histograms& cells, const cell_block& block) {
  if (block.columns == 0 || block.rows == 0) return {};
  picture_rect rect;
  rect.left = static_cast<std::size_t>(cells.column_start(block.column));
  // The width is the distance to the start of the column after the block, so columns of uneven
  // width add up exactly.
  rect.width = static_cast<std::size_t>(cells.column_start(block.column + block.columns) -
                                        cells.column_start(block.column));
  rect.top = static_cast<std::size_t>(first_line(cells, block.row));
  rect.height = static_cast<std::size_t>(first_line(cells, block.row + block.rows) - rect.top);
  return rect;
}

cell_block block_within(const cell_histograms& cells, const picture_rect& rect) {
  cell_block block;
  const std::uint64_t right = std::uint64_t{rect.left} + rect.width;
  const std::uint64_t bottom = std::uint64_t{rect.top} + rect.height;
  // The first column starting at or after the left edge; one that the edge cuts is left out. With
  // columns starting at 0, 3 and 7 and ending at 10, a rectangle from 3 of width 7 gives column 1
  // and a count of 2.
  std::size_t c = 0;
  while (c < cells.columns() && cells.column_start(c) < rect.left) ++c;
  block.column = c;
  while (c < cells.columns() && cells.column_start(c + 1) <= right) ++c;
  block.columns = c - block.column;
  std::size_t r = 0;
  // `line` stays the first image line of row `r` through both loops, which saves summing the rows
  // again for each test.
  std::uint64_t line = 0;
  while (r < cells.pixel_rows() && line < rect.top) line += cells.row_lines(r++);
  block.row = r;
  while (r < cells.pixel_rows() && line + cells.row_lines(r) <= bottom)
    line += cells.row_lines(r++);
  block.rows = r - block.row;
  // A rectangle too small for one whole picture pixel in either direction gives the default block,
  // not a position with a zero count.
  if (block.columns == 0 || block.rows == 0) return {};
  return block;
}

level_counts counts_of(const cell_histograms& cells, const cell_block& block) {
  // Starts at zero because add_levels is called on the same array for each picture pixel; an empty
  // block therefore counts nothing.
  std::array<std::uint64_t, 256> sum{};
  for (std::size_t r = block.row; r < block.row + block.rows; ++r) {
    for (std::size_t c = block.column; c < block.column + block.columns; ++c) {
      cells.add_levels(c, r, sum);
    }
  }
  level_counts counts;
  for (std::size_t v = 0; v < sum.size(); ++v) counts.count[v] = sum[v];
  return counts;
}

std::string block_field(const picture_rect& rect, const level_counts& counts,
                        stretch_bounds bounds) {
  const std::string at = "  x " + span(rect.left, rect.width) + " y " + span(rect.top, rect.height);
  if (rect.width == 1 && rect.height == 1) {
    // A single pixel has a single level, so the lowest is its own: level 100 with bounds 50 and
    // 150 reads "100 -> 127".
    const int level = min_level(counts);
    return at + ": " + std::to_string(level) + " -> " +
           std::to_string(map_level(static_cast<std::uint8_t>(level), bounds));
  }
  return at + ": " + std::to_string(min_level(counts)) + ".." + std::to_string(max_level(counts));
}

}  // namespace rawstretch
