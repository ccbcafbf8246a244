// SPDX-License-Identifier: MIT
#include "cell_histograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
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

// The --tune screen for `bounds`, its histogram over the image's levels.
std::string screen_of(const cell_histograms& cells, const level_counts& counts,
                      stretch_bounds bounds, terminal_size size, colour_mode mode) {
  return render_view(cells, counts, histogram_levels(counts, bounds, bounds), bounds, size, mode);
}

// The first `rows` lines of `screen`: the picture's.
std::string picture_part(const std::string& screen, std::size_t rows) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < rows; ++i) end = screen.find('\n', end) + 1;
  return screen.substr(0, end);
}

TEST(CellHistograms, DrawAnyStretchAsThePreviewDoes) {
  const struct {
    std::size_t line_length, lines;
    int width, height;
  } images[] = {
      {37, 23, 10, 40},    // columns of 3 and 4 pixels, an odd number of pixel rows
      {64, 200, 80, 10},   // too tall: the height decides
      {5, 3, 80, 40},      // narrower than the screen
      {70000, 2, 1, 40},   // 70,000 pixels in a picture pixel: wider counters
      {4096, 600, 20, 5},  // many bytes to a counter: counted in 32 bits, then folded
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
        // A screen with room for the whole picture.
        const terminal_size size{im.width, im.height + 2};
        const std::string screen = screen_of(cells, counts, b, size, mode);
        std::string picture = picture_part(screen, layout_view(cells, size).picture_rows);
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
  const std::string expected = screen_of(whole, counts, {60, 90}, {10, 14}, colour_mode::truecolor);

  image.insert(image.end(), 30, 255);  // most of a 24th line
  for (std::size_t piece : {1u, 7u, 36u, 38u, 100u}) {
    SCOPED_TRACE(piece);
    cell_histograms cells(37, 23, 10, 40);
    for (std::size_t i = 0; i < image.size(); i += piece) {
      cells.add(image.data() + i, std::min(piece, image.size() - i));
    }
    EXPECT_EQ(cells.pixel_rows(), whole.pixel_rows());
    EXPECT_EQ(screen_of(cells, counts, {60, 90}, {10, 14}, colour_mode::truecolor), expected);
  }
}

TEST(CellHistograms, CountTheLevelsInARangeForEveryPicturePixel) {
  const struct {
    std::size_t line_length, lines;
    int width, height;
  } images[] = {
      {37, 23, 10, 40},   // 16-bit counters
      {70000, 2, 1, 40},  // 70,000 pixels in a picture pixel: 32-bit counters
  };
  const level_range ranges[] = {{0, 99},  {180, 255}, {-20, 3}, {250, 300}, {77, 77},
                                {0, 255}, {90, 89},   {-9, -1}, {256, 400}};
  for (const auto& im : images) {
    const std::vector<std::uint8_t> image = textured(im.line_length, im.lines);
    cell_histograms cells(im.line_length, im.lines, im.width, im.height);
    cells.add(image.data(), image.size());
    for (const level_range r : ranges) {
      SCOPED_TRACE(std::to_string(im.line_length) + " x " + std::to_string(im.lines) + ", " +
                   std::to_string(r.first) + ".." + std::to_string(r.last));
      // The same counts through mapped_sums: 1 for each level in the range.
      stretch_table in_range{};
      std::uint64_t in_image = 0;
      for (int v = 0; v < 256; ++v) in_range.out[v] = v >= r.first && v <= r.last ? 1 : 0;
      for (const std::uint8_t v : image) in_image += in_range.out[v];
      std::vector<std::uint64_t> expected;
      cells.mapped_sums(in_range, expected);
      std::vector<std::uint64_t> counts;
      cells.counts_between(r.first, r.last, counts);
      EXPECT_EQ(counts, expected);
      std::uint64_t total = 0;
      for (const std::uint64_t n : counts) total += n;
      EXPECT_EQ(total, in_image);
    }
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

// The mean level of every picture pixel through `table`, row by row.
std::vector<double> means(const cell_histograms& cells, const stretch_table& table) {
  std::vector<std::uint64_t> sums;
  cells.mapped_sums(table, sums);
  std::vector<double> out;
  for (std::size_t r = 0; r < cells.pixel_rows(); ++r) {
    for (std::size_t c = 0; c < cells.columns(); ++c) {
      out.push_back(static_cast<double>(sums[r * cells.columns() + c]) /
                    static_cast<double>(cells.pixels(c, r)));
    }
  }
  return out;
}

// Histograms made by a builder from `image`, added in pieces of `piece`.
cell_histograms built(const std::vector<std::uint8_t>& image, std::uint64_t line_length,
                      std::uint64_t expected_lines, int width, int height,
                      std::optional<std::size_t> held_limit, std::size_t piece) {
  cell_histograms_builder builder(line_length, expected_lines, width, height, held_limit);
  for (std::size_t i = 0; i < image.size(); i += piece) {
    builder.add(image.data() + i, std::min(piece, image.size() - i));
  }
  return builder.finish();
}

// The levels' totals over every picture pixel, as a histogram.
level_counts totals_of(const cell_histograms& cells) {
  level_counts counts;
  const std::array<std::uint64_t, 256> totals = cells.level_totals();
  std::copy(totals.begin(), totals.end(), counts.count);
  return counts;
}

void expect_same_counts(const level_counts& got, const level_counts& want) {
  EXPECT_TRUE(std::equal(got.count, got.count + 256, want.count));
}

TEST(CellHistogramsBuilder, LinesNotKnownBeforehandGiveThePictureOfAFileOfThem) {
  const struct {
    std::size_t line_length, lines;
    int width, height;
  } images[] = {
      {256, 256, 80, 22},  // the sample on an 80 x 24 terminal
      {37, 23, 10, 40},    // narrower than the screen
      {64, 2000, 80, 10},  // too tall: the height decides
      {3000, 5, 80, 22},   // too wide: the width decides
      {2, 9000, 80, 3},    // too tall even at one column
      {100, 101, 80, 40},  // 79 columns of 1 or 2 pixels from 80 finer ones
      {4096, 600, 20, 5},  // many bytes to a counter: counted in 32 bits, then folded
  };
  const stretch_table table = make_stretch_table(build_level_table(), {60, 90});
  for (const auto& im : images) {
    SCOPED_TRACE(std::to_string(im.line_length) + " x " + std::to_string(im.lines));
    std::vector<std::uint8_t> image = textured(im.line_length, im.lines);
    level_counts counts;
    count_levels(image.data(), image.size(), counts);
    cell_histograms file(im.line_length, im.lines, im.width, im.height);
    file.add(image.data(), image.size());
    expect_same_counts(totals_of(file), counts);
    const std::string expected =
        screen_of(file, counts, {60, 90}, {im.width, im.height + 2}, colour_mode::truecolor);
    image.insert(image.end(), im.line_length - 1, 7);  // an unfinished last line
    for (const std::size_t piece : {std::size_t{1} << 16, im.line_length + 3}) {
      SCOPED_TRACE(piece);
      const cell_histograms pipe =
          built(image, im.line_length, 0, im.width, im.height, std::nullopt, piece);
      EXPECT_EQ(
          screen_of(pipe, counts, {60, 90}, {im.width, im.height + 2}, colour_mode::truecolor),
          expected);
      expect_same_counts(totals_of(pipe), counts);
      // Past the bytes held as they come: finer rows, shared out to the
      // same picture pixels at the end.
      const cell_histograms fine =
          built(image, im.line_length, 0, im.width, im.height, image.size() / 3, piece);
      ASSERT_EQ(fine.columns(), file.columns());
      ASSERT_EQ(fine.pixel_rows(), file.pixel_rows());
      std::uint64_t pixels = 0;
      for (std::size_t r = 0; r < fine.pixel_rows(); ++r) {
        for (std::size_t c = 0; c < fine.columns(); ++c) pixels += fine.pixels(c, r);
      }
      EXPECT_EQ(pixels, im.line_length * im.lines);
      EXPECT_EQ(fine.lines(), im.lines);
      expect_same_counts(totals_of(fine), counts);
      EXPECT_EQ(means(fine, table).size(), means(file, table).size());
    }
  }
}

// From a pipe, the picture's size may follow the lines that came (the
// layout that shows the picture larger): once all are held, as a file of
// them would have; past the bytes held, the size first given.
TEST(CellHistogramsBuilder, ASizeChosenByTheLinesThatCame) {
  const std::vector<std::uint8_t> image = textured(64, 640);
  std::vector<std::uint64_t> asked;
  const auto make = [&](std::optional<std::size_t> held_limit) {
    cell_histograms_builder builder(64, 0, 80, 10, held_limit);
    builder.size_by_lines([&](std::uint64_t lines) {
      asked.push_back(lines);
      return std::pair<int, int>{30, 40};
    });
    builder.add(image.data(), image.size());
    return builder.finish();
  };
  const cell_histograms held = make(std::nullopt);
  cell_histograms file(64, 640, 30, 40);
  file.add(image.data(), image.size());
  EXPECT_EQ(asked, std::vector<std::uint64_t>{640});
  EXPECT_EQ(held.columns(), file.columns());  // 8 x 80: made for 30 x 40, not 80 x 10
  EXPECT_EQ(held.pixel_rows(), file.pixel_rows());
  EXPECT_EQ(held.columns(), 8u);
  const cell_histograms fine = make(image.size() / 4);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(fine.pixel_rows(), 20u);  // 2 x 20 for 80 x 10
}

TEST(CellHistogramsBuilder, PastTheBytesHeldAPictureCloseToTheFilesInMemoryThatFollowsTheScreen) {
  // A smooth image: levels rising along and across the lines.
  const struct {
    std::size_t line_length, lines;
    int width, height;
  } images[] = {
      {1000, 10000, 80, 22},  // tall: the height decides, rows merged many times
      {4096, 1500, 200, 58},  // wider than tall
      {20000, 40, 80, 22},    // wide and short: one pixel row
  };
  const stretch_table table = make_stretch_table(build_level_table(), {0, 255});
  for (const auto& im : images) {
    SCOPED_TRACE(std::to_string(im.line_length) + " x " + std::to_string(im.lines));
    std::vector<std::uint8_t> image(im.line_length * im.lines);
    for (std::size_t y = 0; y < im.lines; ++y) {
      for (std::size_t x = 0; x < im.line_length; ++x) {
        image[y * im.line_length + x] =
            static_cast<std::uint8_t>(20 + x * 100 / im.line_length + y * 100 / im.lines);
      }
    }
    cell_histograms file(im.line_length, im.lines, im.width, im.height);
    file.add(image.data(), image.size());
    cell_histograms_builder builder(im.line_length, 0, im.width, im.height, std::size_t{1} << 16);
    std::size_t most = 0;
    for (std::size_t i = 0; i < image.size(); i += 65536) {
      builder.add(image.data() + i, std::min<std::size_t>(65536, image.size() - i));
      most = std::max(most, builder.memory());
    }
    const cell_histograms pipe = builder.finish();
    ASSERT_EQ(pipe.columns(), file.columns());
    ASSERT_EQ(pipe.pixel_rows(), file.pixel_rows());
    const std::vector<double> expected = means(file, table);
    const std::vector<double> got = means(pipe, table);
    double worst = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
      worst = std::max(worst, std::abs(got[i] - expected[i]));
    EXPECT_LE(worst, 1.0);
    // Twice the screen's picture pixels in 16-bit counters, the counts of a
    // line split between reads (32-bit, and which of them it touched), and
    // the bytes held before.
    const auto picture =
        static_cast<std::size_t>(im.width) * 2 * static_cast<std::size_t>(im.height);
    EXPECT_LE(most, 2 * picture * 256 * 2 + 2 * static_cast<std::size_t>(im.width) * 256 * 4 +
                        (std::size_t{1} << 16));
  }
}

TEST(CellHistograms, AnAbsurdScreenTakesNoMoreThanTheBoundedPicture) {
  // 400 x 400 pixels would be a picture of 160,000 pixels at full size.
  const std::vector<std::uint8_t> image = textured(400, 400);
  for (const bool known : {true, false}) {
    SCOPED_TRACE(known ? "a file" : "a pipe");
    const cell_histograms cells =
        built(image, 400, known ? 400 : 0, 30000, 30000, std::nullopt, 4096);
    // The largest square within a square screen's bound: 181 x 362 pixels.
    EXPECT_EQ(cells.columns(), 181u);
    EXPECT_EQ(cells.pixel_rows(), 181u);
    EXPECT_LE(cells.memory(), max_picture_pixels * 256 * 2);
  }
}

}  // namespace
}  // namespace rawstretch
