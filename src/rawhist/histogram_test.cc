// SPDX-License-Identifier: MIT
#include "histogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace rawstretch {
namespace {

level_counts counts_of(const std::vector<std::uint8_t>& pixels) {
  level_counts counts;
  count_levels(pixels.data(), pixels.size(), counts);
  return counts;
}

// Levels repeated: {level, how many} pairs.
std::vector<std::uint8_t> pixels_of(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<std::uint8_t> pixels;
  for (const auto& [level, n] : runs)
    pixels.insert(pixels.end(), static_cast<std::size_t>(n), static_cast<std::uint8_t>(level));
  return pixels;
}

TEST(CountLevels, CountsEveryByteWhateverTheRunsAndLength) {
  std::vector<std::uint8_t> pixels(1003);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = static_cast<std::uint8_t>(i % 7 == 0 ? 255 : i);
  }
  const level_counts counts = counts_of(pixels);
  std::uint64_t expected[256] = {};
  for (std::uint8_t p : pixels) ++expected[p];
  for (int v = 0; v < 256; ++v) EXPECT_EQ(counts.count[v], expected[v]) << v;
  EXPECT_EQ(counts.total(), 1003u);
}

struct stats_case {
  const char* name;
  std::vector<std::uint8_t> pixels;
  int min, max, median;
  double mean;
  double clip;
  int low, high;  // suggested bounds
};

// Names the case in test output, rather than dumping its bytes.
void PrintTo(const stats_case& c, std::ostream* os) { *os << c.name; }

class StatisticsTest : public testing::TestWithParam<stats_case> {};

TEST_P(StatisticsTest, GivesLevelsPercentilesAndBounds) {
  const stats_case& c = GetParam();
  const level_counts counts = counts_of(c.pixels);
  EXPECT_EQ(min_level(counts), c.min);
  EXPECT_EQ(max_level(counts), c.max);
  EXPECT_EQ(level_from_bottom(counts, 50), c.median);
  EXPECT_NEAR(mean_level(counts), c.mean, 1e-9);
  EXPECT_EQ(level_from_bottom(counts, c.clip), c.low);
  EXPECT_EQ(level_from_top(counts, c.clip), c.high);
}

INSTANTIATE_TEST_SUITE_P(
    Images, StatisticsTest,
    testing::Values(
        stats_case{"single_level", pixels_of({{77, 10}}), 77, 77, 77, 77.0, 0.5, 77, 77},
        stats_case{"both_ends", pixels_of({{0, 1}, {255, 1}}), 0, 255, 0, 127.5, 0.5, 0, 255},
        // 1000 pixels, 0.5% clip = 5 pixels: the 5th from the bottom is 10 and the
        // 5th from the top is 200, so the outliers 0 (4 pixels) and 255 (4) go.
        stats_case{"outliers_clipped", pixels_of({{0, 4}, {10, 1}, {100, 990}, {200, 1}, {255, 4}}),
                   0, 255, 100, (10 + 99000 + 200 + 1020) / 1000.0, 0.5, 10, 200},
        // Clipping less than one pixel still keeps the extremes.
        stats_case{"tiny_clip", pixels_of({{3, 1}, {4, 98}, {5, 1}}), 3, 5, 4, 4.0, 0.1, 3, 5},
        // A clip of 50% meets in the middle.
        stats_case{"half_clip", pixels_of({{1, 2}, {2, 2}}), 1, 2, 1, 1.5, 50, 1, 2},
        // The median of an even count is the lower middle level.
        stats_case{"even_median", pixels_of({{10, 2}, {20, 2}}), 10, 20, 10, 15.0, 0, 10, 20}),
    [](const testing::TestParamInfo<stats_case>& param_info) { return param_info.param.name; });

TEST(Stretched, MovesEveryCountThroughTheTable) {
  const level_counts counts =
      counts_of(pixels_of({{0, 3}, {50, 1}, {51, 2}, {75, 4}, {100, 5}, {255, 6}}));
  const level_counts out = stretched(counts, make_stretch_table(build_level_table(), {50, 100}));
  EXPECT_EQ(out.count[1], 4u);     // 0 and 50
  EXPECT_EQ(out.count[5], 2u);     // 51
  EXPECT_EQ(out.count[127], 4u);   // 75
  EXPECT_EQ(out.count[254], 11u);  // 100 and 255
  EXPECT_EQ(out.total(), counts.total());
}

}  // namespace
}  // namespace rawstretch
