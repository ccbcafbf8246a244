// SPDX-License-Identifier: MIT
#include "tune_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "picture_fit.h"
#include "screen_update.h"
#include "view_images_test.h"

namespace rawstretch {
namespace {

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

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
           "low 90  high 130  clipped 0.00% / 0.00%  picture: stretched   ? help  arrows, mouse: "
           "bounds  Enter: accept  q: quit\n"},
      {"2 rows of 8 cells: 2 x 2 picture pixels to each pixel; 8 bins of 32 levels; of the "
       "status line, the fields that fit",
       {90, 130},
       {8, 4},
       colour_mode::grey256,
       palette_row + palette_row + "  [@]   \n" + "low 90\n"},
      {"3 rows for the picture, which takes 2; bounds beyond the levels marked at the ends; a "
       "column's height the mean of its levels (100 shares one with 6 others, 120 with 5)",
       {-300, 600},
       {40, 5},
       colour_mode::truecolor,
       truecolor_row + truecolor_row + "\n" + "[              %  @                    ]\n" +
           "low -300  high 600\n"},
      {"inverted: the shares at or above the low bound and at or below the high one; the marks "
       "cover the bars",
       {120, 100},
       {100, 2},
       colour_mode::ascii,
       std::string(39, ' ') + "]      [" + std::string(53, ' ') + "\n" +
           "low 120  high 100  clipped 50.00% / 50.00% inverted  picture: stretched   ? help\n"},
      {"equal bounds, one row: the status line alone",
       {110, 110},
       {80, 1},
       colour_mode::truecolor,
       "low 110  high 110  equal: every pixel becomes 1  picture: stretched   ? help\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(render_view(h.cells, h.counts, {0, 255}, r.bounds, r.size, r.mode), r.screen);
  }
}

TEST(RenderView, TheStatusLineLeavesOutWholeFieldsAndNeverCutsANumber) {
  const halves h;
  const struct {
    stretch_bounds bounds;
    std::vector<std::string> lines;  // from the shortest, each the one before and a field
  } rows[] = {
      {{90, 130},
       {"", "low 90", "low 90  high 130", "low 90  high 130  clipped 0.00% / 0.00%",
        "low 90  high 130  clipped 0.00% / 0.00%  picture: stretched"}},
      {{120, 100},
       {"", "low 120", "low 120  high 100", "low 120  high 100  clipped 50.00% / 50.00%",
        "low 120  high 100  clipped 50.00% / 50.00% inverted",
        "low 120  high 100  clipped 50.00% / 50.00% inverted  picture: stretched"}},
      {{-255, -255},
       {"", "low -255", "low -255  high -255", "low -255  high -255  equal: every pixel becomes 1",
        "low -255  high -255  equal: every pixel becomes 1  picture: stretched"}},
  };
  for (const auto& r : rows) {
    std::vector<std::string> lines = r.lines;
    const std::string all = lines.back();
    for (const char* legend : {"   ? help", "   ? help  Enter: accept  q: quit",
                               "   ? help  arrows, mouse: bounds  Enter: accept  q: quit"}) {
      lines.push_back(all + legend);
    }
    for (int width = 1; width <= static_cast<int>(lines.back().size()) + 1; ++width) {
      SCOPED_TRACE(all + " at " + std::to_string(width) + " columns");
      std::string expected;
      for (const std::string& line : lines) {
        if (line.size() <= static_cast<std::size_t>(width)) expected = line;
      }
      EXPECT_EQ(render_view(h.cells, h.counts, {0, 255}, r.bounds, {width, 1}, colour_mode::ascii),
                expected + "\n");
    }
  }
}

TEST(RenderView, AnAbsurdSizeGivesABoundedScreen) {
  const halves h;
  const std::string screen =
      render_view(h.cells, h.counts, {0, 255}, {90, 130}, {30000, 30000}, colour_mode::truecolor);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '\n'), max_screen_side);
  // A line end for each row, and the bar chart's 24 rows, its marks and its
  // levels: 256 levels of 39 columns, a block of 3 bytes each.
  EXPECT_LT(screen.size(), std::size_t{20000} + std::size_t{26} * 256 * 39 * 3);
}

// `count` lines of `screen` from line `from`.
std::string lines_of(const std::string& screen, std::size_t from, std::size_t count) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < from; ++i) start = screen.find('\n', start) + 1;
  std::size_t end = start;
  for (std::size_t i = 0; i < count; ++i) end = screen.find('\n', end) + 1;
  return screen.substr(start, end - start);
}

TEST(RenderView, ABarChartWithTheStretchsLineWhereTheScreenHasTheRows) {
  const halves h;
  // 40 x 16: the picture's 4 rows and 3 free, 6 rows of bars; levels 90 to
  // 129, one column each; with bounds 95 and 125, the line rises straight
  // from level 95's column at the foot to 125's at the top, in ascii low
  // in a cell '_', higher '-'.
  const std::string screen =
      render_view(h.cells, h.counts, {98, 121}, {95, 125}, {40, 16}, colour_mode::ascii);
  EXPECT_EQ(screen, repeat("........%%%%%%%%\n", 4) + "\n\n\n" +
                        "          #                   ____--    \n"
                        "          #              ____--         \n"
                        "          #         ____--    #         \n"
                        "          #    ___---         #         \n"
                        "          ___---              #         \n"
                        "     ___---                   #         \n"
                        "     [                             ]    \n"
                        "90   95   100  105  110  115  120  125  \n"
                        "low 95  high 125  clipped 0.00% / 0.00%\n");
  // In colour, the bars in blocks, the line in bright yellow braille dots,
  // two columns and four rows of them to a cell: a straight line rising
  // (where it crosses a bar, the dots in place of its block).
  const std::string colour =
      render_view(h.cells, h.counts, {98, 121}, {95, 125}, {40, 16}, colour_mode::grey256);
  const std::string full = "\xe2\x96\x88";
  const auto line = [](std::initializer_list<const char*> dots) {
    std::string out;
    for (const char* d : dots) out += "\x1b[93m" + std::string(d) + "\x1b[39m";
    return out;
  };
  EXPECT_EQ(lines_of(colour, 7, 2),
            std::string(10, ' ') + full + std::string(19, ' ') +
                line({"\u2880", "\u28c0", "\u2864", "\u2834", "\u281a", "\u2809"}) +
                std::string(4, ' ') + "\n" + std::string(10, ' ') + full + std::string(14, ' ') +
                line({"\u2880", "\u28c0", "\u2864", "\u2816", "\u281a", "\u2809"}) +
                std::string(9, ' ') + "\n");
  EXPECT_EQ(lines_of(colour, 13, 3), lines_of(screen, 13, 3));
}

// In ascii a steep line is one stroke a row, its way as the bounds go; with
// equal bounds, straight up.
TEST(RenderView, ASteepLineInAsciiOneStrokeARow) {
  const halves h;
  const struct {
    stretch_bounds bounds;
    char stroke;
  } rows[] = {{{108, 112}, '/'}, {{112, 108}, '\\'}, {{110, 110}, '|'}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(1, r.stroke));
    const std::string screen =
        render_view(h.cells, h.counts, {98, 121}, r.bounds, {40, 16}, colour_mode::ascii);
    std::size_t previous = std::string::npos;
    for (std::size_t row = 7; row < 13; ++row) {  // the 6 rows of bars
      const std::string line = lines_of(screen, row, 1);
      EXPECT_EQ(std::count(line.begin(), line.end(), r.stroke), 1) << line;
      EXPECT_EQ(line.find_first_of("_-"), std::string::npos) << line;
      // Going down the rows: left for a rising line, right for a falling one.
      const std::size_t at = line.find(r.stroke);
      if (previous != std::string::npos && r.stroke == '/') {
        EXPECT_LE(at, previous);
      }
      if (previous != std::string::npos && r.stroke == '\\') {
        EXPECT_GE(at, previous);
      }
      previous = at;
    }
  }
}

TEST(RenderView, BarsInEighthsOfARowOnALinearOrALogarithmicScale) {
  // One pixel at level 100, 99 at 120, 4 at 110.
  std::vector<std::uint8_t> levels(104, 120);
  levels[0] = 100;
  levels[50] = levels[51] = levels[52] = levels[53] = 110;
  const image_of im(8, levels);
  // Bounds below the levels shown: no line over the bars.
  const stretch_bounds bounds{0, 60};
  const struct {
    const char* name;
    colour_mode mode;
    bool log_counts;
    std::string bars;  // the bottom two rows of the bar chart
  } rows[] = {
      {"linear: one pixel still shows (as the least eighth); 4 of 99 are 2 eighths of 6 rows",
       colour_mode::ascii, false, std::string(20, ' ') + "#\n" + ".         .         #\n"},
      {"logarithmic: log 2 / log 100 of 48 eighths is 7, log 5 / log 100 is 17", colour_mode::ascii,
       true, std::string(10, ' ') + "#         #\n" + ":         #         #\n"},
      {"the same in blocks", colour_mode::truecolor, true,
       std::string(10, ' ') + "\xe2\x96\x88" + std::string(9, ' ') + "\xe2\x96\x88\n" +
           "\xe2\x96\x87" + std::string(9, ' ') + "\xe2\x96\x88" + std::string(9, ' ') +
           "\xe2\x96\x88\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    view_options options;
    options.log_counts = r.log_counts;
    // 21 x 16: levels 100 to 120, one column each.
    const std::string screen =
        render_view(im.cells, im.counts, {100, 120}, bounds, {21, 16}, r.mode, options);
    const view_layout layout = layout_view(im.cells, {21, 16});
    EXPECT_EQ(lines_of(screen, layout.picture_rows + layout.bar_rows - 2, 2), r.bars);
  }
}

TEST(RenderView, ClippedPixelsPaintedWhereHalfOrMoreOfTheirPixelsClip) {
  const std::string block = "\xe2\x96\x80";
  // The fields in the order the rows read best; the padding is a table's.
  const struct {  // NOLINT(clang-analyzer-optin.performance.Padding)
    const char* name;
    std::size_t line_length;
    std::vector<std::uint8_t> levels;
    stretch_bounds bounds;
    colour_mode mode;
    std::string picture;  // the first row of the screen
    int width = 80;       // of the screen the picture is made for
  } rows[] = {
      {"2 x 2 pixels: 10 below the low bound over 250 above the high; 200 over 100 in range",
       2,
       {10, 200, 250, 100},
       {20, 240},
       colour_mode::truecolor,
       "\x1b[38;2;0;95;255m\x1b[48;2;255;0;0m" + block +
           "\x1b[38;2;208;208;208m\x1b[48;2;92;92;92m" + block + "\x1b[0m\n"},
      {"the same in 256 colours",
       2,
       {10, 200, 250, 100},
       {20, 240},
       colour_mode::grey256,
       "\x1b[38;5;27m\x1b[48;5;196m" + block + "\x1b[38;5;252m\x1b[48;5;240m" + block +
           "\x1b[0m\n"},
      {"in ascii one mark for both pixels: the low end's where half of them clip low",
       2,
       {10, 200, 250, 100},
       {20, 240},
       colour_mode::ascii,
       "v+\n"},
      {"ascii: high", 2, {240, 200, 250, 100}, {20, 240}, colour_mode::ascii, "^+\n"},
      {"at the bound counts, as in the status line; inverted, the other way",
       2,
       {20, 20, 240, 240},
       {240, 20},
       colour_mode::ascii,
       "vv\n"},
      {"equal bounds: every pixel at the low end",
       2,
       {0, 255, 0, 255},
       {9, 9},
       colour_mode::ascii,
       "vv\n"},
      {"an odd number of pixel rows: the last cell's upper pixel alone",
       1,
       {0, 0, 0},
       {9, 99},
       colour_mode::grey256,
       "\x1b[38;5;27m\x1b[48;5;27m" + block + "\x1b[0m\n"},
      {"4 pixels in a picture pixel one column wide, 2 of them at the low bound: painted",
       4,
       {10, 10, 100, 100},
       {10, 200},
       colour_mode::ascii,
       "v\n",
       1},
      {"1 of 4: not painted (the mean of 1 and 3 of 120)",
       4,
       {10, 100, 100, 100},
       {10, 200},
       colour_mode::ascii,
       "-\n",
       1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const image_of im(r.line_length, r.levels, r.width);
    view_options options;
    options.clipping = true;
    const std::string screen =
        render_view(im.cells, im.counts, {0, 255}, r.bounds, {20, 6}, r.mode, options);
    EXPECT_EQ(lines_of(screen, 0, 1), r.picture);
    // The status line's shares stay those of every pixel.
    options.clipping = false;
    const std::string plain =
        render_view(im.cells, im.counts, {0, 255}, r.bounds, {20, 6}, r.mode, options);
    EXPECT_EQ(lines_of(screen, 5, 1), lines_of(plain, 5, 1));
  }
}

TEST(RenderView, ANoteEndsTheStatusLineTheLegendAndLastFieldsMakingWay) {
  const halves h;
  view_options noted;
  noted.note = "  half blocks: no temporary copy (No space left on device)";  // 58 characters
  const std::string fields = "low 90  high 130  clipped 0.00% / 0.00%  picture: stretched";
  const struct {
    int width;
    std::string line;
  } rows[] = {
      {200, fields + "   ? help  arrows, mouse: bounds  Enter: accept  q: quit" + noted.note},
      {118, fields + noted.note},
      {80, "low 90  high 130" + noted.note},
      // A note as wide as the screen is left out, never cut.
      {58, "low 90  high 130  clipped 0.00% / 0.00%"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.width) + " columns");
    EXPECT_EQ(render_view(h.cells, h.counts, {0, 255}, {90, 130}, {r.width, 1}, colour_mode::ascii,
                          noted),
              r.line + "\n");
  }
}

TEST(RenderView, BeforeTheStretchTheFilesLevelsAndTheStatusLineSaysSo) {
  const halves h;
  view_options before;
  before.before = true;
  // Levels 100 and 120: palette greys 241 (98) and 243 (118), in 2 rows of 8
  // cells.
  const std::string row = repeat(palette_cell(241), 4) + repeat(palette_cell(243), 4) + "\x1b[0m\n";
  EXPECT_EQ(
      render_view(h.cells, h.counts, {0, 255}, {90, 130}, {100, 4}, colour_mode::grey256, before),
      row + row + std::string(35, ' ') + "[   @      @   ]" + std::string(49, ' ') + "\n" +
          "low 90  high 130  clipped 0.00% / 0.00%  picture: as in the file   ? help  "
          "Enter: accept  q: quit\n");
  // With the clipped pixels painted: the stretch's, on the file's picture.
  before.clipping = true;
  EXPECT_EQ(lines_of(render_view(h.cells, h.counts, {0, 255}, {100, 130}, {100, 4},
                                 colour_mode::ascii, before),
                     0, 1),
            "vvvv====\n");
}

TEST(RenderView, HelpOverTheViewAsMuchAsFits) {
  const halves h;
  view_options help;
  help.help = true;
  // A small screen: the box from the top left, cut; the status line stays,
  // with the fields that fit.
  EXPECT_EQ(render_view(h.cells, h.counts, {0, 255}, {90, 130}, {30, 6}, colour_mode::ascii, help),
            "+-----------------------------\n"
            "| rawhist --tune: keys and mou\n"
            "| Left, Right     the low boun\n"
            "| Down, Up        the high bou\n"
            "| PgDn, PgUp      the high bou\n"
            "low 90  high 130\n");
  // On 80 x 24, the box centred over the rows above the status line, which
  // are the view's elsewhere.
  const std::string plain =
      render_view(h.cells, h.counts, {0, 255}, {90, 130}, {80, 24}, colour_mode::grey256);
  const std::string shown =
      render_view(h.cells, h.counts, {0, 255}, {90, 130}, {80, 24}, colour_mode::grey256, help);
  const std::string border = "   +" + std::string(72, '-') + "+\n";
  EXPECT_EQ(lines_of(shown, 0, 1), border);
  EXPECT_EQ(lines_of(shown, 1, 1),
            "   | rawhist --tune: keys and mouse (any key closes this help)" +
                std::string(14, ' ') + "|\n");
  EXPECT_EQ(lines_of(shown, 22, 1), border);
  EXPECT_EQ(lines_of(shown, 23, 1), lines_of(plain, 23, 1));
  for (const char* key : {"| mouse ", "| z ", "| a ", "| p ", "| s ", "| c ", "| b ", "| l ",
                          "| Enter ", "| q, Esc, Ctrl-C ", "| Ctrl-Z ", "| [, ] ", "| drag "}) {
    EXPECT_NE(shown.find(key), std::string::npos) << key;
  }
}

// Beside the picture, every row above the status line holds the picture's
// row, then from histogram_left the histogram's, which the pointer finds
// there; the same with the picture in pixels, whose columns the update
// leaves alone.
TEST(RenderView, TheHistogramBesideATallPicture) {
  std::vector<std::uint8_t> levels;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 40; ++x) levels.push_back(static_cast<std::uint8_t>(x < 20 ? 100 : 120));
  }
  const terminal_size size{70, 20};
  const terminal_size made_for = picture_cells_for(size, 40, 400);
  image_of im(40, levels);
  cell_histograms cells(40, 400, made_for.columns, made_for.rows);
  cells.add(im.image.data(), im.image.size());
  const view_layout layout = layout_view(cells, size);
  ASSERT_TRUE(layout.beside);
  ASSERT_EQ(layout.picture_columns, 3u);  // 3 x 30 half blocks' pixels
  ASSERT_EQ(layout.histogram_left, 4u);
  const level_range shown{90, 130};
  const std::string below_ascii =
      render_view(im.cells, im.counts, shown, {95, 125}, {66, 60}, colour_mode::ascii);
  const std::string screen =
      render_view(cells, im.counts, shown, {95, 125}, size, colour_mode::ascii);
  ASSERT_EQ(lines_of(screen, 0, 20).size(), screen.size());
  // The picture's 15 rows: dark, mixed, light; then the rows it leaves.
  EXPECT_EQ(lines_of(screen, 0, 1).substr(0, 4), ".+% ");
  EXPECT_EQ(lines_of(screen, 14, 1).substr(0, 4), ".+% ");
  EXPECT_EQ(lines_of(screen, 15, 1).substr(0, 4), "    ");
  // The line of marks and of levels, then the status line, are those of a
  // screen of the histogram's width with the picture below.
  const std::string marks = lines_of(screen, 17, 1);
  EXPECT_EQ(marks.substr(4), lines_of(below_ascii, 57, 1));
  EXPECT_EQ(lines_of(screen, 18, 1).substr(4), lines_of(below_ascii, 58, 1));
  EXPECT_EQ(lines_of(screen, 19, 1).substr(0, 15), "low 95  high 12");
  // The pointer on the marks' line finds the bound marked there.
  const std::size_t low_mark = marks.find('[');
  ASSERT_NE(low_mark, std::string::npos);
  const std::optional<level_range> at_mark =
      levels_under_pointer(cells, shown, size, static_cast<int>(low_mark), 17, false);
  ASSERT_TRUE(at_mark.has_value());
  EXPECT_EQ(at_mark->first, 95);
  EXPECT_EQ(levels_under_pointer(cells, shown, size, 0, 0, false), std::nullopt);
  EXPECT_EQ(levels_under_pointer(cells, shown, size, 1, 0, true)->first,
            histogram_scale(shown, layout.histogram_columns()).levels().first);
  // In pixels: the picture's columns empty, left alone by the update.
  view_options pixels;
  pixels.pixels = true;
  pixels.histogram_pixels = true;
  pixel_picture_area area;
  area.image_width = 40;
  area.image_height = 400;
  area.cell_width = 10;
  area.cell_height = 20;
  pixels.pixel_area = area;
  const view_layout in_pixels = layout_view(cells, size, area);
  ASSERT_TRUE(in_pixels.beside);
  ASSERT_EQ(in_pixels.picture_columns, 4u);  // 38 x 380 pixels
  const std::string text =
      render_view(cells, im.counts, shown, {95, 125}, size, colour_mode::ascii, pixels);
  EXPECT_EQ(lines_of(text, 0, 1).substr(0, 5), "     ");
  const std::string update = screen_update(text, size, in_pixels.picture_rows, 4);
  EXPECT_EQ(update.substr(0, 9), "\x1b[H\x1b[1;5H");
  std::string pixel_marks = lines_of(text, 17, 1);
  pixel_marks.pop_back();
  ASSERT_EQ(pixel_marks.substr(0, 5), "     ");
  EXPECT_NE(pixel_marks.find('['), std::string::npos);
  EXPECT_NE(update.find("\x1b[18;5H" + pixel_marks.substr(4)), std::string::npos);
  EXPECT_NE(update.find("\r\nlow 95"), std::string::npos);
  // With the bar chart in pixels too, its rows are left whole.
  ASSERT_EQ(in_pixels.bar_rows, 17u);
  const std::string beside_bars = screen_update(text, size, in_pixels.picture_rows, 4, 17);
  EXPECT_EQ(beside_bars.find("\x1b[17;"), std::string::npos);
  EXPECT_EQ(beside_bars.substr(0, 10), "\x1b[H\x1b[18;5H");
}

// With the picture and the bar chart drawn by the terminal's graphics,
// their rows are left empty; the rest is the screen as ever, the status line saying when the
// picture shows actual pixels.
TEST(RenderView, ThePicturesRowsEmptyWhereTheTerminalDrawsIt) {
  const halves h;
  view_options pixels;
  pixels.pixels = true;
  pixels.histogram_pixels = true;
  const std::string plain =
      render_view(h.cells, h.counts, {0, 255}, {90, 130}, {80, 24}, colour_mode::grey256);
  const std::string shown =
      render_view(h.cells, h.counts, {0, 255}, {90, 130}, {80, 24}, colour_mode::grey256, pixels);
  const view_layout layout = layout_view(h.cells, {80, 24});
  ASSERT_GT(layout.picture_rows, 0u);
  // The bar chart's rows too; its marks and levels, and the status line,
  // as ever.
  const std::size_t empty = layout.picture_rows + layout.bar_rows;
  ASSERT_GT(layout.bar_rows, 0u);
  EXPECT_EQ(lines_of(shown, 0, empty), std::string(empty, '\n'));
  EXPECT_EQ(lines_of(shown, empty, 24 - empty), lines_of(plain, empty, 24 - empty));
  pixels.zoom = 1;
  EXPECT_EQ(lines_of(render_view(h.cells, h.counts, {0, 255}, {90, 130}, {120, 24},
                                 colour_mode::grey256, pixels),
                     23, 1),
            "low 90  high 130  clipped 0.00% / 0.00%  picture: stretched, zoom 1:1   ? help  "
            "Enter: accept  q: quit\n");
  pixels.zoom = 3;
  pixels.before = true;
  EXPECT_NE(
      render_view(h.cells, h.counts, {0, 255}, {90, 130}, {100, 24}, colour_mode::grey256, pixels)
          .find("picture: as in the file, zoom 1:3"),
      std::string::npos);
}

}  // namespace
}  // namespace rawstretch
