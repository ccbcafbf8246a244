// SPDX-License-Identifier: MIT
#include "half_block_picture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "preview.h"
#include "view_layout.h"

namespace rawstretch {

namespace {

std::size_t ceil_div(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

// Where a pixel on the screen clips, if it does: half or more of `pixels`.
cell_paint paint_of(std::uint64_t at_low, std::uint64_t at_high, std::uint64_t pixels) {
  if (at_low * 2 >= pixels) return cell_paint::blue;
  if (at_high * 2 >= pixels) return cell_paint::red;
  return cell_paint::grey;
}

const char ascii_low_clip = 'v';
const char ascii_high_clip = '^';

}  // namespace

void render_half_blocks(std::string& text, const cell_histograms& cells, const stretch_table& table,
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

}  // namespace rawstretch
