// SPDX-License-Identifier: MIT
#include "block_readout.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics_test_support.h"

namespace rawstretch {
namespace {

// The counts of the rectangle, from the image's bytes.
level_counts reference(const std::vector<std::uint8_t>& image, std::size_t width,
                       const picture_rect& r) {
  level_counts counts;
  for (std::size_t y = r.top; y < r.top + r.height; ++y) {
    for (std::size_t x = r.left; x < r.left + r.width; ++x) ++counts.count[image[y * width + x]];
  }
  return counts;
}

// The histograms of `image` as a file (its lines known) or a pipe (not
// known, held only up to `held` bytes) gives them, for cells of `made`.
cell_histograms make(const std::vector<std::uint8_t>& image, std::size_t width, bool pipe,
                     terminal_size made, std::size_t held) {
  const std::uint64_t lines = image.size() / width;
  if (!pipe) {
    cell_histograms cells(width, lines, made.columns, made.rows);
    cells.add(image.data(), image.size());
    return cells;
  }
  cell_histograms_builder builder(width, 0, made.columns, made.rows, held);
  // In pieces that split lines.
  for (std::size_t at = 0; at < image.size(); at += 97) {
    builder.add(image.data() + at, std::min<std::size_t>(97, image.size() - at));
  }
  return builder.finish();
}

TEST(BlockReadout, EveryCellIsItsImageRectangleExactly) {
  const struct {
    std::size_t width, lines;
    bool pipe;
    terminal_size made, screen;
    std::size_t held;
  } cases[] = {
      {40, 30, false, {80, 40}, {80, 40}, 1 << 20},    // one image pixel to a picture pixel
      {300, 200, false, {80, 40}, {80, 40}, 1 << 20},  // many to one, unevenly
      {300, 200, false, {80, 40}, {30, 20}, 1 << 20},  // merged 3 x 3 on a smaller screen
      {41, 9, false, {80, 40}, {80, 40}, 1 << 20},     // an odd number of rows: a half cell
      {300, 200, true, {80, 40}, {80, 40}, 1 << 20},   // a pipe held whole
      {300, 500, true, {80, 40}, {80, 40}, 4096},      // a pipe regrouped from finer rows
      {7, 1000, false, {80, 40}, {100, 20}, 1 << 20},  // a strip beside the histogram
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.lines << (c.pipe ? " pipe" : " file")
                                    << " on " << c.screen.columns << "x" << c.screen.rows);
    const std::vector<std::uint8_t> image = test::noise_bytes(c.width * c.lines, 5);
    const cell_histograms cells = make(image, c.width, c.pipe, c.made, c.held);
    const view_layout layout = layout_view(cells, c.screen);
    // Every image pixel under exactly one cell; each cell's counts those
    // of its rectangle's bytes.
    std::vector<int> under(image.size(), 0);
    for (int row = -1; row <= c.screen.rows; ++row) {
      for (int column = -1; column <= c.screen.columns; ++column) {
        const cell_block block = block_under(cells, layout, column, row);
        if (block.columns == 0) continue;
        ASSERT_LT(static_cast<std::size_t>(row), layout.picture_rows);
        ASSERT_LT(static_cast<std::size_t>(column), layout.picture_room);
        const picture_rect rect = image_rect_of(cells, block);
        ASSERT_LE(rect.left + rect.width, c.width);
        ASSERT_LE(rect.top + rect.height, c.lines);
        for (std::size_t y = rect.top; y < rect.top + rect.height; ++y) {
          for (std::size_t x = rect.left; x < rect.left + rect.width; ++x) {
            ++under[y * c.width + x];
          }
        }
        const level_counts expected = reference(image, c.width, rect);
        const level_counts got = counts_of(cells, block);
        for (int v = 0; v < 256; ++v) ASSERT_EQ(got.count[v], expected.count[v]) << v;
        // The block back from its rectangle.
        const cell_block back = block_within(cells, rect);
        if (rect.height > 0) {
          EXPECT_EQ(back.column, block.column);
          EXPECT_EQ(back.columns, block.columns);
          EXPECT_EQ(back.row, block.row);
          EXPECT_EQ(back.rows, block.rows);
        }
      }
    }
    for (std::size_t i = 0; i < under.size(); ++i) ASSERT_EQ(under[i], 1) << i;
  }
}

TEST(BlockReadout, ARegionOfCellsCountsItsRectangle) {
  const std::size_t w = 300;
  const std::size_t h = 500;
  const std::vector<std::uint8_t> image = test::noise_bytes(w * h, 6);
  for (const bool pipe : {false, true}) {
    SCOPED_TRACE(pipe ? "pipe" : "file");
    const cell_histograms cells = make(image, w, pipe, {80, 40}, 4096);
    const view_layout layout = layout_view(cells, {80, 40});
    // From one cell to another, as a drag spans them; the far one moved
    // onto the picture from beyond its edge.
    const cell_block a = block_under(cells, layout, 3, 2);
    const cell_block b = block_under(cells, layout, 500, 500, true);
    ASSERT_GT(a.columns, 0u);
    ASSERT_GT(b.columns, 0u);
    const picture_rect ra = image_rect_of(cells, a);
    const picture_rect rb = image_rect_of(cells, b);
    EXPECT_EQ(rb.left + rb.width, w);
    EXPECT_EQ(rb.top + rb.height, h);
    const picture_rect region{ra.left, ra.top, w - ra.left, h - ra.top};
    const level_counts expected = reference(image, w, region);
    const level_counts got = counts_of(cells, block_within(cells, region));
    for (int v = 0; v < 256; ++v) ASSERT_EQ(got.count[v], expected.count[v]) << v;
  }
}

TEST(BlockReadout, TheFieldSaysThePixelOrTheSpan) {
  level_counts one;
  one.count[100] = 1;
  level_counts many;
  many.count[7] = 3;
  many.count[201] = 1;
  const struct {
    picture_rect rect;
    const level_counts& counts;
    const char* field;
  } rows[] = {
      {{3, 4, 1, 1}, one, "  x 3 y 4: 100 -> 127"},
      {{0, 2, 4, 1}, many, "  x 0..3 y 2: 7..201"},
      {{10, 20, 2, 2}, many, "  x 10..11 y 20..21: 7..201"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(block_field(r.rect, r.counts, {50, 150}), r.field);
  }
}

}  // namespace
}  // namespace rawstretch
