// SPDX-License-Identifier: MIT
#include "map_linear.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "level_mapping.h"

namespace rawstretch {
namespace {

// Every pair of bounds within and a little beyond 0..255 has a form, and
// the form gives the table (which make_stretch_table checked; this guards
// the check itself and the rounding that makes it pass).
TEST(LinearForm, GivesEveryStretchTableOfBoundsNearTheLevels) {
  const level_table levels = build_level_table();
  int without = 0;
  for (int low = -40; low <= 295; ++low) {
    for (int high = -40; high <= 295; ++high) {
      if (low == high) continue;
      const stretch_table table = make_stretch_table(levels, {low, high});
      if (!table.linear.exact) {
        ++without;
        continue;
      }
      for (int v = 0; v < 256; ++v) {
        ASSERT_EQ(linear_level(table.linear, static_cast<std::uint8_t>(v)), table.out[v])
            << "low " << low << " high " << high << " v " << v;
      }
    }
  }
  EXPECT_EQ(without, 0);
}

TEST(LinearForm, FoundForWideAndInvertedBounds) {
  const level_table levels = build_level_table();
  const stretch_bounds cases[] = {{-1000, 1300}, {2000, -500}, {255, 0},
                                  {-5, 3},       {100, 101},   {101, 100}};
  for (const stretch_bounds& b : cases) {
    EXPECT_TRUE(make_stretch_table(levels, b).linear.exact) << b.low << " " << b.high;
  }
}

// Where the sums would pass 32 bits there is no form (the table is looked
// up), nor for equal bounds.
TEST(LinearForm, NoneForBoundsPastTheSums) {
  const stretch_table table = make_stretch_table(build_level_table(), {INT32_MIN, INT32_MAX});
  EXPECT_FALSE(table.linear.exact);
  EXPECT_FALSE(make_stretch_table(build_level_table(), {7, 7}).linear.exact);
}

// A table that does not follow the line, even by one entry, gets no form.
TEST(LinearForm, NoneWhereOneEntryDiffers) {
  stretch_table table = make_stretch_table(build_level_table(), {50, 100});
  ASSERT_TRUE(linear_form_for(table, 50, 255, 50).exact);
  table.out[75] = static_cast<std::uint8_t>(table.out[75] + 1);
  EXPECT_FALSE(linear_form_for(table, 50, 255, 50).exact);
  stretch_table reversed{};
  for (int v = 0; v < 256; ++v) reversed.out[v] = static_cast<std::uint8_t>(255 - v);
  EXPECT_FALSE(linear_form_for(reversed, 0, 255, 50).exact);
}

}  // namespace
}  // namespace rawstretch
