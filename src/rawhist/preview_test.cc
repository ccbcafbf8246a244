// SPDX-License-Identifier: MIT
#include "preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace rawstretch {
namespace {

std::string picture_of(const std::vector<std::uint8_t>& image, std::uint64_t line_length,
                       std::uint64_t expected_lines, int width, int height, colour_mode mode) {
  preview p(line_length, expected_lines, width, height, mode);
  p.add(image.data(), image.size());
  return p.finish();
}

// A cell whose upper pixel is grey `up` and lower pixel grey `down`.
std::string truecolor_cell(int up, int down) {
  return "\x1b[38;2;" + std::to_string(up) + ";" + std::to_string(up) + ";" + std::to_string(up) +
         "m\x1b[48;2;" + std::to_string(down) + ";" + std::to_string(down) + ";" +
         std::to_string(down) + "m\xe2\x96\x80";
}

std::string palette_cell(int up, int down) {
  return "\x1b[38;5;" + std::to_string(up) + "m\x1b[48;5;" + std::to_string(down) + "m\xe2\x96\x80";
}

std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// 32 pixels per line, the left half 0 and the right half 255.
std::vector<std::uint8_t> halves(int lines) {
  std::vector<std::uint8_t> image;
  for (int y = 0; y < lines; ++y) {
    image.insert(image.end(), 16, 0);
    image.insert(image.end(), 16, 255);
  }
  return image;
}

TEST(PreviewTest, HalvesOfBlackAndWhiteInEachMode) {
  // 32 x 8 pixels at 16 characters: 2 x 2 pixels a cell half, 2 rows of cells.
  const std::string truecolor_row =
      repeat(truecolor_cell(0, 0), 8) + repeat(truecolor_cell(255, 255), 8) + "\x1b[0m\n";
  EXPECT_EQ(picture_of(halves(8), 32, 8, 16, 40, colour_mode::truecolor),
            truecolor_row + truecolor_row);
  const std::string palette_row =
      repeat(palette_cell(16, 16), 8) + repeat(palette_cell(231, 231), 8) + "\x1b[0m\n";
  EXPECT_EQ(picture_of(halves(8), 32, 8, 16, 40, colour_mode::grey256), palette_row + palette_row);
  const std::string ascii_row = std::string(8, ' ') + std::string(8, '@') + "\n";
  EXPECT_EQ(picture_of(halves(8), 32, 8, 16, 40, colour_mode::ascii), ascii_row + ascii_row);
}

TEST(PreviewTest, GradientGivesEachModesNearestGreys) {
  // Two lines of 8 levels, 0 to 224 in steps of 32, at full size.
  std::vector<std::uint8_t> image;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) image.push_back(static_cast<std::uint8_t>(32 * x));
  std::string truecolor;
  std::string palette;
  const int ramp[] = {16, 234, 238, 241, 244, 247, 250, 254};
  for (int x = 0; x < 8; ++x) {
    truecolor += truecolor_cell(32 * x, 32 * x);
    palette += palette_cell(ramp[x], ramp[x]);
  }
  EXPECT_EQ(picture_of(image, 8, 2, 8, 40, colour_mode::truecolor), truecolor + "\x1b[0m\n");
  EXPECT_EQ(picture_of(image, 8, 2, 8, 40, colour_mode::grey256), palette + "\x1b[0m\n");
  EXPECT_EQ(picture_of(image, 8, 2, 8, 40, colour_mode::ascii), " .:-+*#%\n");
}

TEST(PreviewTest, CheckerboardFinerThanACellAveragesToMidGrey) {
  // 1-pixel squares of 0 and 255; each half cell covers 2 x 2 pixels, whose
  // mean 127.5 rounds to 128.
  std::vector<std::uint8_t> image;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) image.push_back((x + y) % 2 == 0 ? 0 : 255);
  const std::string row = repeat(truecolor_cell(128, 128), 8) + "\x1b[0m\n";
  EXPECT_EQ(picture_of(image, 16, 16, 8, 40, colour_mode::truecolor), repeat(row, 4));
}

// Rows and columns of the ascii picture of a uniform image.
std::pair<std::size_t, std::size_t> shape_of(std::uint64_t line_length, std::uint64_t lines,
                                             std::uint64_t expected, int width, int height) {
  const std::vector<std::uint8_t> image(static_cast<std::size_t>(line_length * lines), 200);
  const std::string text =
      picture_of(image, line_length, expected, width, height, colour_mode::ascii);
  std::size_t rows = 0;
  std::size_t columns = text.find('\n');
  for (char c : text) rows += c == '\n' ? 1 : 0;
  EXPECT_EQ(text, repeat(std::string(columns, '#') + "\n", static_cast<int>(rows)));
  return {rows, columns};
}

TEST(PreviewTest, KeepsTheAspectWithinTheWidthAndHeight) {
  const struct {
    std::uint64_t line_length, lines, expected;
    int width, height;
    std::size_t rows, columns;
  } rows[] = {
      {100, 10, 10, 50, 40, 3, 50},  // 50 x 5 pixels: the last cell row has no lower half
      {4, 6, 6, 80, 40, 3, 4},       // never wider than the image
      {40, 100, 100, 40, 5, 5, 4},   // too tall at 40 wide: 4 x 10 pixels in 5 rows
      {2, 1000, 1000, 80, 2, 2, 1},  // too tall even at one column: the aspect gives way
      {30, 10, 0, 80, 2, 5, 30},     // lines not known beforehand: only the width applies
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.line_length) + " x " + std::to_string(r.lines));
    EXPECT_EQ(shape_of(r.line_length, r.lines, r.expected, r.width, r.height),
              std::make_pair(r.rows, r.columns));
  }
}

TEST(PreviewTest, PiecesSplitAnywhereGiveTheSamePictureAndAnUnfinishedLineIsLeftOut) {
  std::vector<std::uint8_t> image = halves(8);
  const std::string whole = picture_of(image, 32, 8, 16, 40, colour_mode::truecolor);
  image.insert(image.end(), 20, 255);  // part of a ninth line
  preview p(32, 8, 16, 40, colour_mode::truecolor);
  for (std::size_t i = 0; i < image.size(); i += 7) {
    p.add(image.data() + i, std::min<std::size_t>(7, image.size() - i));
  }
  EXPECT_EQ(p.finish(), whole);
}

TEST(PreviewTest, WithAStretchShowsTheLevelsRawstretchWrites) {
  // Lines of 9,000 pixels in 2 columns: a column's bytes are mapped in
  // several blocks.
  const std::uint64_t line_length = 9000;
  std::vector<std::uint8_t> image(line_length * 6);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7 / 3);
  for (const stretch_bounds bounds : {stretch_bounds{60, 90}, stretch_bounds{200, 30}}) {
    const stretch_table table = make_stretch_table(build_level_table(), bounds);
    std::vector<std::uint8_t> mapped(image.size());
    map_line(image.data(), mapped.data(), image.size(), table);
    const std::string expected = picture_of(mapped, line_length, 6, 2, 40, colour_mode::truecolor);
    for (const std::size_t piece : {image.size(), std::size_t{4099}}) {
      SCOPED_TRACE(std::to_string(bounds.low) + " " + std::to_string(bounds.high) + ", pieces of " +
                   std::to_string(piece));
      preview p(line_length, 6, 2, 40, colour_mode::truecolor, table);
      for (std::size_t i = 0; i < image.size(); i += piece) {
        p.add(image.data() + i, std::min(piece, image.size() - i));
      }
      EXPECT_EQ(p.finish(), expected);
    }
  }
}

TEST(PreviewTest, HeadingsNameWhatThePictureBelowThemIs) {
  const struct {
    std::string heading, expected;
  } rows[] = {
      {preview_heading(80, colour_mode::truecolor, ""),
       "Preview (80 characters wide, truecolor):\n"},
      {preview_heading(1, colour_mode::ascii, "no space"),
       "Preview (1 character wide, ascii; not in pixels: no space):\n"},
      {preview_heading(std::size_t{640}, std::size_t{200}, "sixel"),
       "Preview (640 x 200 pixels, sixel):\n"},
      {no_preview_heading("no full line"), "Preview: none (no full line)\n"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.heading, r.expected);
}

TEST(PreviewTest, SizeFromTheOptionsElseFromTheTerminalHoweverSmall) {
  const struct {
    int width, height, terminal_columns, terminal_rows;
    int picture_width, picture_height;
  } rows[] = {
      {0, 0, 120, 50, 120, 48},  // the terminal less the two lines after the picture
      {0, 0, 80, 2, 80, 1},      // one line, however small the terminal
      {0, 0, 80, 1, 80, 1},     {0, 0, 5, 24, 5, 22},  // narrower than the narrowest --width
      {0, 0, 0, 0, 80, 40},                            // no terminal
      {30, 7, 120, 50, 30, 7},  {30, 7, 0, 0, 30, 7},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.terminal_columns) + " x " + std::to_string(r.terminal_rows));
    const preview_size size =
        preview_size_for(r.width, r.height, r.terminal_columns, r.terminal_rows);
    EXPECT_EQ(size.width, r.picture_width);
    EXPECT_EQ(size.height, r.picture_height);
  }
}

TEST(PreviewTest, AutomaticModeFollowsTheTerminalAndTheEnvironment) {
  const struct {
    const char *no_color, *colorterm, *term;
    colour_mode mode;
    bool terminal;
  } rows[] = {
      {nullptr, "truecolor", "xterm", colour_mode::ascii, false},
      {"1", "truecolor", "xterm", colour_mode::ascii, true},
      {"", "truecolor", "xterm", colour_mode::truecolor, true},  // NO_COLOR empty: as if unset
      {nullptr, "24bit", nullptr, colour_mode::truecolor, true},
      {nullptr, "truecolor", "dumb", colour_mode::ascii, true},
      {nullptr, "yes", "xterm-256color", colour_mode::grey256, true},
      {nullptr, nullptr, nullptr, colour_mode::grey256, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.term ? r.term : "(no TERM)") + " " +
                 (r.colorterm ? r.colorterm : ""));
    EXPECT_EQ(automatic_mode(r.terminal, r.no_color, r.colorterm, r.term), r.mode);
  }
}

}  // namespace
}  // namespace rawstretch
