// SPDX-License-Identifier: MIT
#include "histogram_scale.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rawstretch {
namespace {
// Checks the scale in two ways. A table gives worked layouts, one level's column and the levels
// that column stands for. A sweep then takes three ranges over widths 1 to 600 and asks for
// consistency instead of numbers: levels_at must divide the shown levels among the columns in
// order, and column_of must lead back to the same column.
TEST(HistogramScale, LevelsWidenedToWholeColumnsEachOrSharedOut) {
  const struct {
    const char* name;
    level_range asked;
    std::size_t width;
    std::size_t columns;
    level_range shown;
    std::int32_t level;        // a level
    std::size_t column;        // its column
    level_range levels_there;  // the levels of that column
  } rows[] = {
      {"51 levels on 120 columns: 2 each, widened to 60",
       {85, 135},
       120,
       120,
       {81, 140},
       100,
       38,
       {100, 100}},
      {"256 levels on 80 columns: 3 or 4 each", {0, 255}, 80, 80, {0, 255}, 100, 31, {100, 102}},
      {"the first column", {0, 255}, 80, 80, {0, 255}, 2, 0, {0, 3}},
      {"the last column", {0, 255}, 80, 80, {0, 255}, 255, 79, {253, 255}},
      {"a level beyond those shown: at the nearer end",
       {0, 255},
       80,
       80,
       {0, 255},
       300,
       79,
       {253, 255}},
      {"widened within 0..255 at the top: 16 columns each, 96 used",
       {250, 255},
       100,
       96,
       {250, 255},
       252,
       32,
       {252, 252}},
      {"widened within 0..255 at the bottom", {0, 13}, 80, 80, {0, 15}, 15, 75, {15, 15}},
      {"all levels on a wide screen: 3 columns each, 768 used",
       {0, 255},
       1000,
       768,
       {0, 255},
       255,
       765,
       {255, 255}},
      {"one column", {10, 12}, 1, 1, {10, 12}, 11, 0, {10, 12}},
      {"one level", {0, 0}, 5, 5, {0, 0}, -4, 0, {0, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const histogram_scale scale(r.asked, r.width);
    EXPECT_EQ(scale.columns(), r.columns);
    EXPECT_EQ(scale.levels().first, r.shown.first);
    EXPECT_EQ(scale.levels().last, r.shown.last);
    // In the first row level 100 lies 19 levels after 81, at 2 columns each: column 38. Level 300
    // is held to 255 first: 255 * 80 / 256 gives 79.
    EXPECT_EQ(scale.column_of(r.level), r.column);
    EXPECT_EQ(scale.levels_at(r.column).first, r.levels_there.first);
    EXPECT_EQ(scale.levels_at(r.column).last, r.levels_there.last);
  }
}

// Widths up to 600 take 0..255 through both layouts: several levels to a column below 256, then
// one and, from 512, two columns to a level.
TEST(HistogramScale, EveryColumnHasItsLevelsAndEveryLevelItsColumn) {
  for (const level_range asked : {level_range{0, 255}, level_range{100, 140}, level_range{7, 7}}) {
    for (std::size_t width = 1; width <= 600; ++width) {
      SCOPED_TRACE(std::to_string(asked.first) + ".." + std::to_string(asked.last) + " on " +
                   std::to_string(width));
      const histogram_scale scale(asked, width);
      ASSERT_LE(scale.columns(), width);
      ASSERT_GE(scale.columns(), 1u);
      ASSERT_LE(scale.levels().first, asked.first);
      ASSERT_GE(scale.levels().last, asked.last);
      // The first level that no column has stood for yet.
      std::int32_t next = scale.levels().first;
      for (std::size_t c = 0; c < scale.columns(); ++c) {
        const level_range there = scale.levels_at(c);
        // Where a level has several columns, each of them stands for it.
        if (there.first == next - 1 && there.last == next - 1) continue;
        // A new column starts just after the previous one's levels, so there is neither a gap nor
        // an overlap.
        ASSERT_EQ(there.first, next) << c;
        ASSERT_LE(there.first, there.last) << c;
        // Repeated columns were skipped above, so c is the leftmost column of its level, the one
        // column_of gives.
        ASSERT_EQ(scale.column_of(there.first), c);
        ASSERT_EQ(scale.column_of(there.last), c);
        next = there.last + 1;
      }
      // The columns together reached the last level shown.
      ASSERT_EQ(next, scale.levels().last + 1);
    }
  }
}

}  // namespace
}  // namespace rawstretch
