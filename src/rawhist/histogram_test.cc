// SPDX-License-Identifier: MIT
#include "histogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rawstretch {
namespace {

// count_levels adds to whatever the counters hold, so each call starts from a fresh level_counts,
// whose initialiser sets all 256 to zero.
level_counts counts_of(const std::vector<std::uint8_t>& pixels) {
  level_counts counts;
  count_levels(pixels.data(), pixels.size(), counts);
  return counts;
}

// Levels repeated: {level, how many} pairs.
std::vector<std::uint8_t> pixels_of(std::initializer_list<std::pair<int, int>> runs) {
  // The runs are laid end to end in the order given. A level is cast to a byte, so it must lie
  // within 0 to 255, and a count must not be negative.
  std::vector<std::uint8_t> pixels;
  for (const auto& [level, n] : runs)
    pixels.insert(pixels.end(), static_cast<std::size_t>(n), static_cast<std::uint8_t>(level));
  return pixels;
}

TEST(CountLevels, CountsEveryByteWhateverTheRunsAndLength) {
  // 1003 is 125 words of 8 bytes and 3 bytes over, so both the word loop of count_levels and its
  // byte-by-byte tail are run.
  std::vector<std::uint8_t> pixels(1003);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // The cast wraps the index past 255: index 256 gives level 0, while index 259, a multiple of
    // 7, gives 255.
    pixels[i] = static_cast<std::uint8_t>(i % 7 == 0 ? 255 : i);
  }
  const level_counts counts = counts_of(pixels);
  // Counted one byte at a time, as a plain reference for the eight-table count.
  std::uint64_t expected[256] = {};
  for (std::uint8_t p : pixels) ++expected[p];
  for (int v = 0; v < 256; ++v) EXPECT_EQ(counts.count[v], expected[v]) << v;
  EXPECT_EQ(counts.total(), 1003u);
}

// The cases are aggregates filled by position, so a field moved here shifts the meaning of every
// value in the list below.
struct stats_case {
  const char* name;
  std::vector<std::uint8_t> pixels;
  int min, max, median;
  double mean;
  exact_percent clip;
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
  // The median is the 50% rank rounded up: for 4 pixels it is the 2nd from the bottom, for 10 the
  // 5th.
  EXPECT_EQ(level_from_bottom(counts, {50, 0}), c.median);
  EXPECT_NEAR(mean_level(counts), c.mean, 1e-9);
  // The same share is counted from each end on its own. In half_clip, 50% of 4 pixels is rank 2,
  // which gives level 1 from the bottom and 2 from the top.
  EXPECT_EQ(level_from_bottom(counts, c.clip), c.low);
  EXPECT_EQ(level_from_top(counts, c.clip), c.high);
}

// The case name also becomes the end of the test's name, so it has to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Images, StatisticsTest,
    testing::Values(
        stats_case{"single_level", pixels_of({{77, 10}}), 77, 77, 77, 77.0, {5, 1}, 77, 77},
        stats_case{"both_ends", pixels_of({{0, 1}, {255, 1}}), 0, 255, 0, 127.5, {5, 1}, 0, 255},
        // 1000 pixels, 0.5% clip = 5 pixels: the 5th from the bottom is 10 and the
        // 5th from the top is 200, so the outliers 0 (4 pixels) and 255 (4) go.
        stats_case{"outliers_clipped",
                   pixels_of({{0, 4}, {10, 1}, {100, 990}, {200, 1}, {255, 4}}),
                   0,
                   255,
                   100,
                   (10 + 99000 + 200 + 1020) / 1000.0,
                   {5, 1},
                   10,
                   200},
        // Clipping less than one pixel still keeps the extremes.
        stats_case{"tiny_clip", pixels_of({{3, 1}, {4, 98}, {5, 1}}), 3, 5, 4, 4.0, {1, 1}, 3, 5},
        // A clip of 50% meets in the middle.
        stats_case{"half_clip", pixels_of({{1, 2}, {2, 2}}), 1, 2, 1, 1.5, {50, 0}, 1, 2},
        // The median of an even count is the lower middle level.
        stats_case{"even_median", pixels_of({{10, 2}, {20, 2}}), 10, 20, 10, 15.0, {0, 0}, 10, 20}),
    [](const testing::TestParamInfo<stats_case>& param_info) { return param_info.param.name; });

TEST(ParsePercent, HoldsTheDigitsGivenExactly) {
  // Trailing zeros move into the scale: "0.50000" has digits 50000 and scale -5, which become 5
  // and -1, so units 5 with 1 decimal. A positive scale is multiplied out instead, as "1e+2" is to
  // 100 with none.
  const struct {
    const char* text;
    std::uint64_t units;
    int decimals;
  } shares[] = {
      {"0.5", 5, 1},
      {"-0", 0, 0},
      {"+5", 5, 0},
      {"5.", 5, 0},
      {".5", 5, 1},
      {"1e-5", 1, 5},
      {"5E-1", 5, 1},
      {"0.50000", 5, 1},
      {"10.0000000001", 100000000001, 10},
      {"30.000000000000004", 30000000000000004, 15},
      {"49.99999999999999999", 4999999999999999999, 17},
      {"1e-17", 1, 17},
      {"0.000000000000000000001e21", 1, 0},
      {"0e-99999", 0, 0},
      {"100", 100, 0},
      {"1e+2", 100, 0},
  };
  for (const auto& r : shares) {
    SCOPED_TRACE(r.text);
    // Set to true beforehand, so that the check below shows parse_percent clears it on success.
    bool too_fine = true;
    const std::optional<exact_percent> share = parse_percent(r.text, &too_fine);
    ASSERT_TRUE(share.has_value());
    EXPECT_EQ(share->units, r.units);
    EXPECT_EQ(share->decimals, r.decimals);
    EXPECT_FALSE(too_fine);
  }
  // The range is checked before the places: 100 followed by a distant 1 is refused as over 100,
  // not as too fine. The huge negative exponent stops growing at 999999, which is still far past
  // the 17 places allowed.
  const struct {
    const char* text;
    bool too_fine;
  } refused[] = {
      {"", false},
      {".", false},
      {"e5", false},
      {"1e", false},
      {"0x1", false},
      {"inf", false},
      {"nan", false},
      {"-1", false},
      {"--5", false},
      {"1.2.3", false},
      {" 1", false},
      {"1e3", false},
      {"100.1", false},
      {"100.000000000000000000001", false},
      {"1e-18", true},
      {"0.000000000000000001", true},
      {"1e-99999999999", true},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.text);
    // Starts as the opposite of what is expected, so a flag left unwritten fails the test.
    bool too_fine = !r.too_fine;
    EXPECT_FALSE(parse_percent(r.text, &too_fine).has_value());
    EXPECT_EQ(too_fine, r.too_fine);
  }
  // Shares are compared at the finer of the two scales: here 1 becomes 10^17 units, one more than
  // the left side. In the next two checks 1.0 and 1 are equal, so neither is below the other,
  // though their fields differ.
  EXPECT_TRUE(exact_percent({99999999999999999, 17}) < exact_percent({1, 0}));
  EXPECT_FALSE(exact_percent({10, 1}) < exact_percent({1, 0}));
  EXPECT_FALSE(exact_percent({1, 0}) < exact_percent({10, 1}));
}

TEST(LevelFromBottom, TheRankComesFromTheDigitsGiven) {
  // Ten pixels, levels 0 to 9: p% clips ceil(p / 10) of them, the least a
  // hair above a whole number one more.
  const level_counts ten = counts_of(
      pixels_of({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}));
  // For 10.0000000001% the rank is ceil(1.00000000001) = 2, so level 1 from the bottom and 8 from
  // the top. For 10^-17 percent it is 1, the least rank there is.
  const struct {
    exact_percent percent;
    int bottom, top;
  } rows[] = {
      {{10, 0}, 0, 9},
      {{100000000001, 10}, 1, 8},
      {{30, 0}, 2, 7},
      {{30000000000000004, 15}, 3, 6},
      {{29999999999999999, 15}, 2, 7},
      {{1, 17}, 0, 9},
      {{50, 0}, 4, 5},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.percent.units) + "e-" + std::to_string(r.percent.decimals));
    EXPECT_EQ(level_from_bottom(ten, r.percent), r.bottom);
    EXPECT_EQ(level_from_top(ten, r.percent), r.top);
  }
}

TEST(CeilOfProductOver, ExactBeyond64Bits) {
  constexpr std::uint64_t most = ~std::uint64_t{0};
  // Divisors above 2^63 can leave a remainder whose top bit is lost when shifted, which is what
  // the carry in the division is for. In the last row the quotient is most less about 1.84,
  // rounded up to most - 1.
  const struct {
    std::uint64_t a, b, c, expected;
  } rows[] = {
      {0, 5, 7, 0},
      {7, 3, 7, 3},
      {3, 1, 2, 2},
      {10, 100000000001, 1000000000000, 2},
      {most, most, most, most},
      {std::uint64_t{1} << 63, 4, 8, std::uint64_t{1} << 62},
      {10000000000000, 5000000000000000000, 10000000000000000000u, 5000000000000},
      {17592186044417, 4999999999999999999, 10000000000000000000u, 8796093022209},
      {21474836470000, 30000000000000004, 100000000000000000, 6442450941001},
      {most, 10000000000000000000u, 10000000000000000001u, most - 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.a) + " * " + std::to_string(r.b) + " / " + std::to_string(r.c));
    EXPECT_EQ(ceil_of_product_over(r.a, r.b, r.c), r.expected);
  }
}

TEST(Stretched, MovesEveryCountThroughTheTable) {
  const level_counts counts =
      counts_of(pixels_of({{0, 3}, {50, 1}, {51, 2}, {75, 4}, {100, 5}, {255, 6}}));
  // Levels that map to the same output have their counts added: 3 + 1 for output 1 and 5 + 6 for
  // output 254.
  const level_counts out = stretched(counts, make_stretch_table(build_level_table(), {50, 100}));
  EXPECT_EQ(out.count[1], 4u);     // 0 and 50
  EXPECT_EQ(out.count[5], 2u);     // 51
  EXPECT_EQ(out.count[127], 4u);   // 75
  EXPECT_EQ(out.count[254], 11u);  // 100 and 255
  // The four counts checked above add up to all 21 pixels, so an equal total also means that no
  // other level received any.
  EXPECT_EQ(out.total(), counts.total());
}

}  // namespace
}  // namespace rawstretch
