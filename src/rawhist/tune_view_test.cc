// SPDX-License-Identifier: MIT
#include "tune_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace rawstretch {
namespace {

// 16 x 8 pixels: the left half levels 100, the right half 120 (a flat,
// dim image, like the sample).
struct halves {
  std::vector<std::uint8_t> image;
  level_counts counts;
  // 16 x 8 fits in 80 x 40 cells unreduced, so each picture pixel holds one image pixel and
  // merging in these tests comes from render_view alone.
  cell_histograms cells{16, 8, 80, 40};
  halves() {
    for (int y = 0; y < 8; ++y) {
      image.insert(image.end(), 8, 100);
      image.insert(image.end(), 8, 120);
    }
    // Both take the same image, since render_view draws the histogram line from counts and the
    // picture from cells. Each of the two levels has 64 pixels, so their bins are equally tall.
    count_levels(image.data(), image.size(), counts);
    cells.add(image.data(), image.size());
  }
};

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// The character is the upper half block: the foreground paints the upper pixel and the background
// the lower, so one grey for both means two equal pixel rows.
std::string palette_cell(int grey) {
  return "\x1b[38;5;" + std::to_string(grey) + "m\x1b[48;5;" + std::to_string(grey) +
         "m\xe2\x96\x80";
}

std::string truecolor_cell(int grey) {
  const std::string g =
      std::to_string(grey) + ";" + std::to_string(grey) + ";" + std::to_string(grey);
  return "\x1b[38;2;" + g + "m\x1b[48;2;" + g + "m\xe2\x96\x80";
}

TEST(RenderView, ScreensForBoundsSizesAndModes) {
  const halves h;
  // With bounds 90 and 130, 100 becomes 63 and 120 becomes 191.
  const std::string palette_row =
      repeat(palette_cell(237), 4) + repeat(palette_cell(250), 4) + "\x1b[0m\n";
  // With bounds -300 and 600, 100 becomes 113 and 120 becomes 119.
  const std::string truecolor_row =
      repeat(truecolor_cell(113), 4) + repeat(truecolor_cell(119), 4) + "\x1b[0m\n";
  // Marks and bars stand at level * bins / 256, rounded down: with 120 bins, 90 falls in column
  // 42, 100 in 46, 120 in 56 and 130 in 60. In the 40 x 5 case the width would fit unmerged, but 8
  // pixel rows in 3 rows of cells need ceil(8 / 6) = 2, so 2 x 2 pixels merge and one row stays
  // empty. Its status text has 41 characters, so the last percent sign is cut.
  const struct {
    const char* name;
    stretch_bounds bounds;
    terminal_size size;
    colour_mode mode;
    std::string screen;
  } rows[] = {
      {"full size: 16 x 8 pixels in 4 rows; a histogram bin for each 2.13 levels, the bounds "
       "marked at 90 and 130",
       {90, 130},
       {120, 6},
       colour_mode::ascii,
       repeat("::::::::########\n", 4) + std::string(42, ' ') + "[   @         @   ]" +
           std::string(59, ' ') + "\n" +
           "low 90  high 130  clipped 0.00% / 0.00%   arrows: bounds  a: suggested  s: swap  "
           "Enter: accept  q: quit\n"},
      {"2 rows of 8 cells: 2 x 2 picture pixels to each pixel; 8 bins of 32 levels; the status "
       "cut at the width",
       {90, 130},
       {8, 4},
       colour_mode::grey256,
       palette_row + palette_row + "  [@]   \n" + "low 90  \n"},
      {"3 rows for the picture, which takes 2; bounds beyond the levels marked at the ends",
       {-300, 600},
       {40, 5},
       colour_mode::truecolor,
       truecolor_row + truecolor_row + "\n" + "[              @  @                    ]\n" +
           "low -300  high 600  clipped 0.00% / 0.00\n"},
      {"inverted: the shares at or above the low bound and at or below the high one; the marks "
       "cover the bars",
       {120, 100},
       {100, 2},
       colour_mode::ascii,
       std::string(39, ' ') + "]      [" + std::string(53, ' ') + "\n" +
           "low 120  high 100  clipped 50.00% / 50.00% inverted   arrows  a  s  Enter  q\n"},
      {"equal bounds, one row: the status line alone",
       {110, 110},
       {80, 1},
       colour_mode::truecolor,
       "low 110  high 110  equal: every pixel becomes 1   arrows  a  s  Enter  q\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(render_view(h.cells, h.counts, r.bounds, r.size, r.mode), r.screen);
  }
}

TEST(RenderView, AnAbsurdSizeGivesABoundedScreen) {
  const halves h;
  const std::string screen =
      render_view(h.cells, h.counts, {90, 130}, {30000, 30000}, colour_mode::truecolor);
  // 9,998 rows for the picture, nearly all empty, plus the histogram and status lines.
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), max_screen_side);
  // Width adds little: the histogram stops at 256 bins and the picture at 16 x 4 cells of about 40
  // bytes, on top of some 10,000 line ends.
  EXPECT_LT(screen.size(), std::size_t{20000});
}

TEST(ScreenUpdate, ErasesAfterALineOnlyWhereItIsNarrowerThanTheScreen) {
  // 54 bytes but two columns: the escapes take none, and each block's two continuation bytes are
  // not counted.
  const std::string cells = palette_cell(237) + palette_cell(250) + "\x1b[0m";
  // In the expected text, ESC [H moves to the top left, ESC [K erases the rest of the line and ESC
  // [J the rest of the screen.
  const struct {
    const char* name;
    std::string screen;
    terminal_size size;
    std::string update;
  } rows[] = {
      {"a narrower line, then a full one: no erase after it, which would blank its last column",
       "ab\nabcd\n",
       {4, 2},
       "\x1b[H"
       "ab\x1b[K\r\n"
       "abcd"},
      {"rows below the last line: erased from the start of the next row",
       "ab\nabcd\n",
       {4, 3},
       "\x1b[H"
       "ab\x1b[K\r\n"
       "abcd\r\n\x1b[J"},
      {"cells of colour escapes and a three-byte block, one column each",
       cells + "\n" + cells + "\n",
       {2, 2},
       "\x1b[H" + cells + "\r\n" + cells},
      {"the same cells on a wider screen", cells + "\n", {3, 1}, "\x1b[H" + cells + "\x1b[K"},
      {"no line", "", {4, 2}, "\x1b[H\x1b[J"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(screen_update(r.screen, r.size), r.update);
  }
}

}  // namespace
}  // namespace rawstretch
