// SPDX-License-Identifier: MIT
#include "view_layout.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture_fit.h"
#include "tune_view.h"
#include "view_images_test.h"

namespace rawstretch {
namespace {
TEST(LayoutView, TheBarChartOnATallScreenWithTheRowsThePictureLeaves) {
  const halves h;  // 16 x 8 picture pixels: 4 rows
  // 64 x 64 pixels made for 80 x 24: 34 x 34 picture pixels, 17 rows.
  const image_of square(64, std::vector<std::uint8_t>(std::size_t{64} * 64, 9));
  cell_histograms filled(64, 64, 80, picture_rows_for({80, 24}));
  filled.add(square.image.data(), square.image.size());
  const struct {
    const char* name;
    const cell_histograms& cells;
    terminal_size size;
    std::size_t picture_rows, bar_rows;
    bool histogram;
  } rows[] = {
      {"a small screen: one line", h.cells, {80, 15}, 13, 0, true},
      {"no picture", h.cells, {80, 2}, 0, 0, true},
      {"the status line alone", h.cells, {80, 1}, 0, 0, false},
      {"16 rows: 3 of bars at least, 3 more the picture leaves", h.cells, {80, 16}, 7, 6, true},
      {"60 rows: 11 at least, 22 at most", h.cells, {80, 60}, 35, 22, true},
      {"an absurd size: 12 at least, 24 at most", h.cells, {30000, 30000}, 9973, 24, true},
      {"a picture that fills its rows", filled, {80, 24}, 17, 4, true},
      {"the same picture on fewer rows, merged 2 x 2: 9 rows of 14", filled, {60, 20}, 11, 6, true},
      {"with room beside it, whole there", filled, {80, 20}, 19, 17, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const view_layout layout = layout_view(r.cells, r.size);
    EXPECT_EQ(layout.picture_rows, r.picture_rows);
    EXPECT_EQ(layout.bar_rows, r.bar_rows);
    EXPECT_EQ(layout.histogram, r.histogram);
  }
  const struct {
    int rows;
    int picture_rows;
  } made_for[] = {{1, 1},   {2, 1},   {3, 1},   {15, 13},      {16, 10},
                  {20, 14}, {24, 17}, {60, 46}, {100000, 9985}};
  for (const auto& m : made_for) {
    EXPECT_EQ(picture_rows_for({80, m.rows}), m.picture_rows) << m.rows;
  }
}

TEST(LevelsUnderPointer, TheHistogramsRowsOrAnywhereForADrag) {
  const halves h;
  // 125 columns: levels 80 to 141, two columns each.
  const level_range levels{85, 135};
  const struct {
    const char* name;
    terminal_size size;
    int column, row;
    bool anywhere;
    std::optional<std::int32_t> level;  // the first level there
  } rows[] = {
      {"the one-line histogram", {125, 6}, 40, 4, false, 100},
      {"the second column of the same level", {125, 6}, 41, 4, false, 100},
      {"the picture", {125, 6}, 40, 3, false, std::nullopt},
      {"the status line", {125, 6}, 40, 5, false, std::nullopt},
      {"right of the histogram", {125, 6}, 124, 4, false, std::nullopt},
      {"right of it in a drag: its last level", {125, 6}, 124, 4, true, 141},
      {"the picture in a drag", {125, 6}, 40, 0, true, 100},
      {"the top row of the bar chart (6 rows under the picture's 11)",
       {125, 20},
       40,
       11,
       false,
       100},
      {"the last row of the picture", {125, 20}, 40, 10, false, std::nullopt},
      {"the line of levels", {125, 20}, 0, 18, false, 80},
      {"the status line", {125, 20}, 40, 19, false, std::nullopt},
      {"no histogram on 1 row", {125, 1}, 40, 0, true, std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::optional<level_range> got =
        levels_under_pointer(h.cells, levels, r.size, r.column, r.row, r.anywhere);
    ASSERT_EQ(got.has_value(), r.level.has_value());
    if (got) {
      EXPECT_EQ(got->first, *r.level);
      EXPECT_EQ(got->last, *r.level);
    }
  }
}

// With more levels than columns, a column stands for several levels; where
// a level is written from it, a click there takes that level, as read.
TEST(LevelsUnderPointer, AWrittenLevelIsTheOneTaken) {
  const halves h;
  const level_range all{0, 255};
  const terminal_size size{80, 24};
  const std::string screen =
      render_view(h.cells, h.counts, all, {0, 255}, size, colour_mode::ascii, {});
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = screen.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(screen.substr(at, end - at));
  }
  const std::string& written = lines[lines.size() - 2];  // the line of levels
  int checked = 0;
  for (std::size_t c = 0; c < written.size(); ++c) {
    if (written[c] == ' ' || (c > 0 && written[c - 1] != ' ')) continue;
    const std::int32_t level = std::stoi(written.substr(c));
    SCOPED_TRACE("the number at column " + std::to_string(c));
    const std::optional<level_range> got = levels_under_pointer(
        h.cells, all, size, static_cast<int>(c), static_cast<int>(lines.size() - 2), false);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->first, level);
    EXPECT_EQ(got->last, level);
    ++checked;
  }
  EXPECT_GE(checked, 8);
}
// With the picture in pixels, a new size lays the view out as a start at
// that size does, whatever size the cell histograms were made for, and the
// picture takes the rows its fitted height covers.
TEST(LayoutView, InPixelsANewSizeAsAFreshStart) {
  const struct {
    const char* name;
    std::size_t image_width, image_height;
    terminal_size start, now;
    std::size_t cell_width, cell_height;
    std::size_t picture_width, picture_height;
  } rows[] = {
      {"80 x 24 to 100 x 30", 4096, 2300, {80, 24}, {100, 30}, 8, 17, 666, 374},
      {"30 x 10 to 120 x 40", 4096, 2300, {30, 10}, {120, 40}, 8, 17, 908, 510},
      {"100 x 30 to 80 x 24", 4096, 2300, {100, 30}, {80, 24}, 8, 17, 514, 289},
      {"as started", 4096, 2300, {100, 30}, {100, 30}, 8, 17, 666, 374},
      {"a tall image, beside", 300, 2000, {80, 24}, {200, 60}, 10, 20, 177, 1180},
      {"a tall image, after a resize", 300, 2000, {200, 60}, {80, 24}, 10, 20, 69, 460},
      {"one pixel fills its area", 1, 1, {34, 24}, {34, 24}, 10, 20, 340, 340},
      {"one pixel, after a resize", 1, 1, {80, 50}, {34, 24}, 10, 20, 340, 340},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::vector<std::uint8_t> image(r.image_width * r.image_height, 100);
    const auto made_for = [&](terminal_size size) {
      cell_histograms cells(r.image_width, r.image_height, size.columns, picture_rows_for(size));
      cells.add(image.data(), image.size());
      return cells;
    };
    const cell_histograms started = made_for(r.start);
    const cell_histograms fresh = made_for(r.now);
    pixel_picture_area area;
    area.image_width = r.image_width;
    area.image_height = r.image_height;
    area.cell_width = r.cell_width;
    area.cell_height = r.cell_height;
    const view_layout resized = layout_view(started, r.now, area);
    const view_layout anew = layout_view(fresh, r.now, area);
    EXPECT_EQ(resized.picture_rows, anew.picture_rows);
    EXPECT_EQ(resized.bar_rows, anew.bar_rows);
    EXPECT_EQ(resized.beside, anew.beside);
    EXPECT_EQ(resized.histogram_left, anew.histogram_left);
    const picture_fit fit =
        fit_into(r.image_width, r.image_height, resized.picture_room * r.cell_width,
                 resized.picture_rows * r.cell_height);
    EXPECT_EQ(fit.width, r.picture_width);
    EXPECT_EQ(fit.height, r.picture_height);
    // Below, the picture's rows are those its height covers, the bar chart
    // the rest; beside, the histogram starts after the columns it covers.
    if (resized.beside) {
      EXPECT_EQ(resized.histogram_left, (fit.width + r.cell_width - 1) / r.cell_width + 1);
    } else {
      EXPECT_EQ(resized.picture_rows, (fit.height + r.cell_height - 1) / r.cell_height);
    }
  }
}

// Sixel's largest picture bounds the picture's rows too.
TEST(LayoutView, InPixelsWithinTheLargestPicture) {
  const halves h;
  pixel_picture_area area;
  area.image_width = 4096;
  area.image_height = 2300;
  area.cell_width = 10;
  area.cell_height = 20;
  const view_layout free = layout_view(h.cells, {200, 60}, area);
  area.most_width = 1000;
  area.most_height = 1000;
  const view_layout limited = layout_view(h.cells, {200, 60}, area);
  // 2000 x 920 pixels: the height limits, 46 rows. Within 1000 x 1000 the
  // picture is 1000 x 561, 29 rows: the bar chart takes its most, 22, and
  // leaves the picture 35.
  EXPECT_EQ(free.picture_rows, 46u);
  EXPECT_EQ(limited.picture_rows, 35u);
  EXPECT_EQ(limited.bar_rows, 22u);
}

// The layout that shows the larger picture, in pixels and in half blocks:
// a tall image beside the histogram, a wide one above it, and below on a
// screen too short or too narrow for the histogram beside it.
TEST(LayoutView, TheLayoutWithTheLargerPicture) {
  // The fields in the order the rows read best; the padding is a table's.
  const struct {  // NOLINT(clang-analyzer-optin.performance.Padding)
    const char* name;
    std::size_t image_width, image_height;
    terminal_size size;
    bool beside;
    std::size_t picture_width, picture_height;  // in screen pixels, 10 x 20 to a cell
    bool cells_beside;
    std::size_t cells_width, cells_height;  // in half blocks' pixels
  } rows[] = {
      // 126 x 39 cells: a window of 1260 x 780 pixels.
      {"a tall strip", 128, 1000, {126, 39}, true, 97, 760, true, 9, 71},
      // Enlarged twice either way in pixels; half blocks, never enlarged,
      // show more of it beside.
      {"a square", 256, 256, {126, 39}, false, 512, 512, true, 76, 76},
      {"a wide image", 1000, 128, {126, 39}, false, 1000, 128, false, 126, 17},
      {"a short screen: the one-line histogram under it",
       128,
       1000,
       {126, 15},
       false,
       33,
       260,
       false,
       3,
       24},
      {"too narrow for the histogram beside it", 128, 1000, {41, 39}, false, 74, 580, false, 7, 55},
      {"a tall image on a wide screen", 300, 2000, {200, 60}, true, 177, 1180, true, 17, 114},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    pixel_picture_area area;
    area.image_width = r.image_width;
    area.image_height = r.image_height;
    area.cell_width = 10;
    area.cell_height = 20;
    const std::vector<std::uint8_t> image(r.image_width * r.image_height, 100);
    const terminal_size made_for = picture_cells_for(r.size, r.image_width, r.image_height);
    cell_histograms cells(r.image_width, r.image_height, made_for.columns, made_for.rows);
    cells.add(image.data(), image.size());
    const view_layout in_pixels = layout_view(cells, r.size, area);
    EXPECT_EQ(in_pixels.beside, r.beside);
    const picture_fit fit =
        fit_into(r.image_width, r.image_height, in_pixels.picture_room * area.cell_width,
                 in_pixels.picture_rows * area.cell_height);
    EXPECT_EQ(fit.width, r.picture_width);
    EXPECT_EQ(fit.height, r.picture_height);
    const view_layout in_cells = layout_view(cells, r.size);
    EXPECT_EQ(in_cells.beside, r.cells_beside);
    EXPECT_EQ(cells.columns(), r.cells_width);
    EXPECT_EQ(cells.pixel_rows(), r.cells_height);
    // Drawn whole: its columns, its rows within those it has.
    EXPECT_EQ(in_cells.picture_columns, r.cells_width);
    EXPECT_GE(2 * in_cells.picture_rows, r.cells_height);
    for (const view_layout& layout : {in_pixels, in_cells}) {
      if (layout.beside) {
        EXPECT_EQ(layout.picture_rows, static_cast<std::size_t>(r.size.rows - 1));
        EXPECT_EQ(layout.histogram_left, layout.picture_columns + 1);
        EXPECT_EQ(layout.histogram_top, 0u);
        EXPECT_GE(layout.histogram_columns(), least_beside_columns);
      } else {
        EXPECT_EQ(layout.histogram_left, 0u);
        EXPECT_EQ(layout.histogram_top, layout.picture_rows);
      }
    }
  }
}

}  // namespace
}  // namespace rawstretch
