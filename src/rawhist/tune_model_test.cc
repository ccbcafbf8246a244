// SPDX-License-Identifier: MIT
#include "tune_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "histogram.h"
#include "preview.h"
#include "tune_view.h"

namespace rawstretch {
namespace {

// A picture with detail everywhere: levels that change along and across
// the lines.
std::vector<std::uint8_t> textured(std::size_t line_length, std::size_t lines) {
  std::vector<std::uint8_t> image(line_length * lines);
  for (std::size_t i = 0; i < image.size(); ++i) {
    image[i] = static_cast<std::uint8_t>((i % line_length) * 7 + (i / line_length) * 13 + i / 5);
  }
  return image;
}

// What --preview --stretch draws for `image` with `bounds`.
std::string preview_of(std::vector<std::uint8_t> image, std::uint64_t line_length,
                       std::uint64_t lines, int width, int height, stretch_bounds bounds,
                       colour_mode mode) {
  map_line(image.data(), image.data(), image.size(),
           make_stretch_table(build_level_table(), bounds));
  preview p(line_length, lines, width, height, mode);
  p.add(image.data(), image.size());
  return p.finish();
}

// The picture rows of the --tune screen (the screen less its last two lines).
std::string picture_part(const std::string& screen) {
  std::size_t end = screen.size();
  for (int i = 0; i < 3; ++i) end = screen.rfind('\n', end - 1);
  return screen.substr(0, end + 1);
}

TEST(CellHistograms, DrawAnyStretchAsThePreviewDoes) {
  const struct {
    std::size_t line_length, lines;
    int width, height;
  } images[] = {
      {37, 23, 10, 40},   // columns of 3 and 4 pixels, an odd number of pixel rows
      {64, 200, 80, 10},  // too tall: the height decides
      {5, 3, 80, 40},     // narrower than the screen
      {70000, 2, 1, 40},  // 70,000 pixels in a picture pixel: wider counters
  };
  const stretch_bounds bounds[] = {{0, 255}, {60, 90}, {200, 30}, {77, 77}, {-255, 510}};
  for (const auto& im : images) {
    const std::vector<std::uint8_t> image = textured(im.line_length, im.lines);
    cell_histograms cells(im.line_length, im.lines, im.width, im.height);
    cells.add(image.data(), image.size());
    level_counts counts;
    count_levels(image.data(), image.size(), counts);
    for (const stretch_bounds b : bounds) {
      for (const colour_mode mode :
           {colour_mode::truecolor, colour_mode::grey256, colour_mode::ascii}) {
        SCOPED_TRACE(std::to_string(im.line_length) + " x " + std::to_string(im.lines) + ", " +
                     std::to_string(b.low) + " " + std::to_string(b.high) + ", mode " +
                     std::to_string(static_cast<int>(mode)));
        const std::string expected =
            preview_of(image, im.line_length, im.lines, im.width, im.height, b, mode);
        // A screen with room for the whole picture, and no more.
        const std::string screen = render_view(cells, counts, b, {im.width, im.height + 2}, mode);
        std::string picture = picture_part(screen);
        // Rows the picture leaves free are empty lines.
        while (picture.size() >= 2 && picture.compare(picture.size() - 2, 2, "\n\n") == 0) {
          picture.pop_back();
        }
        EXPECT_EQ(picture, expected);
      }
    }
  }
}

TEST(CellHistograms, PiecesSplitAnywhereCountTheSameAndAnUnfinishedLineIsLeftOut) {
  std::vector<std::uint8_t> image = textured(37, 23);
  level_counts counts;
  count_levels(image.data(), image.size(), counts);
  cell_histograms whole(37, 23, 10, 40);
  whole.add(image.data(), image.size());
  const std::string expected =
      render_view(whole, counts, {60, 90}, {10, 14}, colour_mode::truecolor);

  image.insert(image.end(), 30, 255);  // most of a 24th line
  for (std::size_t piece : {1u, 7u, 36u, 38u, 100u}) {
    SCOPED_TRACE(piece);
    cell_histograms cells(37, 23, 10, 40);
    for (std::size_t i = 0; i < image.size(); i += piece) {
      cells.add(image.data() + i, std::min(piece, image.size() - i));
    }
    EXPECT_EQ(cells.pixel_rows(), whole.pixel_rows());
    EXPECT_EQ(render_view(cells, counts, {60, 90}, {10, 14}, colour_mode::truecolor), expected);
  }
}

TEST(CellHistograms, HoldEveryPixelInMemoryThatFollowsTheScreenNotTheImage) {
  // 4096 x 10,000 pixels (41 MB) for a screen of 80 x 22 cells.
  const std::vector<std::uint8_t> line(4096, 100);
  cell_histograms cells(4096, 10000, 80, 22);
  for (int y = 0; y < 10000; ++y) cells.add(line.data(), line.size());
  std::uint64_t pixels = 0;
  for (std::size_t r = 0; r < cells.pixel_rows(); ++r) {
    for (std::size_t c = 0; c < cells.columns(); ++c) pixels += cells.pixels(c, r);
  }
  EXPECT_EQ(pixels, 4096u * 10000u);
  EXPECT_LE(cells.pixel_rows(), 44u);
  // 256 counters of at most 4 bytes for each of the 80 x 44 picture pixels.
  EXPECT_LE(cells.memory(), std::size_t{80} * 44 * 256 * 4);
}

}  // namespace
}  // namespace rawstretch
