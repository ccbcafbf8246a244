// SPDX-License-Identifier: MIT
#include "level_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace rawstretch {
namespace {

// Checks the integer stretch of map_level against worked-out levels and against the same formula
// in double precision, then checks the tables and the line mapping that rest on it. The
// parameterized test takes one level_case at a time, and the case's inputs also make its test
// name. The later tests build a level table first and derive the stretch table from it, the order
// that make_stretch_table needs.
struct level_case {
  std::int32_t low;
  std::int32_t high;
  int v;
  int expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// level_case; without it a failing case is printed as raw bytes.
void PrintTo(const level_case& c, std::ostream* os) {
  *os << "low " << c.low << " high " << c.high << " v " << c.v;
}

// "low_m100_high_355_v_0": readable, and stable as cases are added (a minus
// sign is not allowed in a test name).
std::string case_name(const level_case& c) {
  // Taking 64 bits lets -n hold for INT32_MIN, which becomes "m2147483648"; negating it as a
  // 32-bit int would overflow.
  auto number = [](std::int64_t n) { return n < 0 ? "m" + std::to_string(-n) : std::to_string(n); };
  return "low_" + number(c.low) + "_high_" + number(c.high) + "_v_" + number(c.v);
}

class MapLevelTest : public testing::TestWithParam<level_case> {};

TEST_P(MapLevelTest, GivesTheStretchedLevel) {
  const level_case& c = GetParam();
  EXPECT_EQ(map_level(static_cast<std::uint8_t>(c.v), {c.low, c.high}), c.expected)
      << "low " << c.low << " high " << c.high << " v " << c.v;
}

constexpr std::int32_t min32 = INT32_MIN;
constexpr std::int32_t max32 = INT32_MAX;

// Each expected level is (v - low) * 255 / (high - low), cut toward zero and then held within
// 1..254. For 50, 100 and v 51 that is 255 / 50 = 5.1, so 5; for 200, 100 and v 101 it is -25245 /
// -100 = 252.45, so 252. No two cases may share low, high and v, since test names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Levels, MapLevelTest,
    testing::Values(
        // The full range keeps 2..253 and pushes the ends inwards.
        level_case{0, 255, 0, 1}, level_case{0, 255, 1, 1}, level_case{0, 255, 2, 2},
        level_case{0, 255, 128, 128}, level_case{0, 255, 253, 253}, level_case{0, 255, 254, 254},
        level_case{0, 255, 255, 254},
        // A narrow range is spread over the whole output.
        level_case{50, 100, 0, 1}, level_case{50, 100, 40, 1}, level_case{50, 100, 49, 1},
        level_case{50, 100, 50, 1}, level_case{50, 100, 51, 5}, level_case{50, 100, 52, 10},
        level_case{50, 100, 75, 127}, level_case{50, 100, 99, 249}, level_case{50, 100, 100, 254},
        level_case{50, 100, 101, 254}, level_case{50, 100, 255, 254},
        // Reversed bounds invert the image.
        level_case{200, 100, 0, 254}, level_case{200, 100, 100, 254},
        level_case{200, 100, 101, 252}, level_case{200, 100, 150, 127},
        level_case{200, 100, 199, 2}, level_case{200, 100, 200, 1}, level_case{200, 100, 255, 1},
        // A step between 0 and everything else.
        level_case{0, 1, 0, 1}, level_case{0, 1, 1, 254}, level_case{0, 1, 255, 254},
        // Equal bounds: no range to spread, every level is 1.
        level_case{10, 10, 0, 1}, level_case{10, 10, 10, 1}, level_case{10, 10, 255, 1},
        level_case{min32, min32, 200, 1},
        // Bounds outside 0..255 compress instead of stretching.
        level_case{-100, 355, 0, 56}, level_case{-100, 355, 1, 56}, level_case{-100, 355, 100, 112},
        level_case{-100, 355, 255, 198},
        // A quotient just below 253 must not round up (d = 130168, w = 131197).
        level_case{-130168, 1029, 0, 252},
        // The 32-bit extremes: the differences need 64 bits.
        level_case{min32, max32, 0, 127}, level_case{min32, max32, 255, 127},
        level_case{max32, min32, 0, 127}, level_case{max32, min32, 255, 127},
        level_case{min32, min32 + 1, 0, 254}, level_case{max32, max32 - 1, 255, 254},
        level_case{0, max32, 255, 1}, level_case{0, min32, 255, 1}, level_case{max32, 0, 0, 254},
        level_case{min32, 0, 255, 254}),
    [](const testing::TestParamInfo<level_case>& param_info) {
      return case_name(param_info.param);
    });

// The exact integer quotient equals the double-precision recipe (product
// first, then division, then truncation) wherever the differences fit 32 bits.
TEST(MapLevel, MatchesDoublePrecisionRecipe) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> magnitude(0, 31);
  auto random_bound = [&]() {
    // Drawing the magnitude first makes small bounds as likely as huge ones. Halving keeps the
    // result within 2^30 either way, so the cast fits; a span of 1 always halves to 0, so equal
    // bounds do come up.
    const auto span = std::int64_t{1} << magnitude(rng);
    std::uniform_int_distribution<std::int64_t> pick(-span, span);
    return static_cast<std::int32_t>(pick(rng) / 2);
  };
  for (int trial = 0; trial < 20000; ++trial) {
    const stretch_bounds b{random_bound(), random_bound()};
    const std::int64_t w = std::int64_t{b.high} - b.low;
    if (w == 0) continue;
    // Steps of 17 reach both ends, 0 and 255, in 16 levels.
    for (int v = 0; v < 256; v += 17) {
      const std::int64_t d = std::int64_t{v} - b.low;
      // The product is exact in a double, so only the division rounds. A quotient that is not
      // whole lies at least 1/|w| from a whole number, far more than that rounding within 1..254,
      // so truncation cannot land on another level.
      const double q = static_cast<double>(d) * 255.0 / static_cast<double>(w);
      const double t = std::trunc(q);
      // The limits come before the cast because a narrow range far from v gives a quotient too
      // large for an int.
      const int expected = t <= 1 ? 1 : (t >= 254 ? 254 : static_cast<int>(t));
      ASSERT_EQ(map_level(static_cast<std::uint8_t>(v), b), expected)
          << "low " << b.low << " high " << b.high << " v " << v;
    }
  }
}

TEST(LevelTable, HoldsEachLevelAsASignedByte) {
  const level_table levels = build_level_table();
  EXPECT_EQ(levels.entries[1], 1);
  EXPECT_EQ(levels.entries[127], 127);
  EXPECT_EQ(levels.entries[128], -128);
  EXPECT_EQ(levels.entries[254], -2);
  for (int i = 1; i <= 254; ++i) {
    // Masking undoes the signed reading, as make_stretch_table does: -2 & 0xFF is 254.
    EXPECT_EQ(levels.entries[i] & 0xFF, i) << i;
  }
}

TEST(StretchTable, NeverHoldsZeroOr255AndFollowsMapLevel) {
  const level_table levels = build_level_table();
  const stretch_bounds cases[] = {{0, 255}, {50, 100},   {200, 100},     {0, 1},
                                  {10, 10}, {-100, 355}, {min32, max32}, {max32, min32},
                                  {255, 0}, {128, 129}};
  for (const stretch_bounds& b : cases) {
    const stretch_table table = make_stretch_table(levels, b);
    for (int v = 0; v < 256; ++v) {
      // The range needs its own check: were map_level to give 0, entry 0 of the level table is 0
      // too and the equality below would still hold.
      EXPECT_GE(table.out[v], 1);
      EXPECT_LE(table.out[v], 254);
      EXPECT_EQ(table.out[v], map_level(static_cast<std::uint8_t>(v), b));
    }
  }
}

TEST(MapLine, MapsEveryByteIncludingHighLevels) {
  const stretch_table table = make_stretch_table(build_level_table(), {50, 100});
  const std::vector<std::uint8_t> in = {0, 50, 51, 75, 99, 100, 128, 200, 255, 52};
  // The extra 0xEE byte shows a write past the count.
  std::vector<std::uint8_t> out(in.size() + 1, 0xEE);
  map_line(in.data(), out.data(), in.size(), table);
  const std::vector<std::uint8_t> expected = {1, 1, 5, 127, 249, 254, 254, 254, 254, 10, 0xEE};
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace rawstretch
