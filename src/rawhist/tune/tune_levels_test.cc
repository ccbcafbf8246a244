// SPDX-License-Identifier: MIT
#include "tune_levels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "histogram.h"

namespace rawstretch {
namespace {
TEST(HistogramLevels, TheImagesTheBoundsAndAMargin) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> levels;
    stretch_bounds start, suggested;
    level_range expected;
  } rows[] = {
      {"the bounds beyond the image's levels; an eighth of 40 levels",
       {100, 120},
       {90, 130},
       {100, 120},
       {85, 135}},
      {"inverted the same", {100, 120}, {130, 90}, {100, 120}, {85, 135}},
      {"bounds beyond 0..255 held there", {100, 120}, {-300, 600}, {100, 120}, {0, 255}},
      {"one level: 3 on either side", {200}, {200, 200}, {200, 200}, {197, 203}},
      {"near the end", {0, 10}, {0, 10}, {0, 10}, {0, 13}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Declared inside the loop, so that no row's levels carry over into the next one's lowest and
    // highest.
    level_counts counts;
    count_levels(r.levels.data(), r.levels.size(), counts);
    const level_range got = histogram_levels(counts, r.start, r.suggested);
    EXPECT_EQ(got.first, r.expected.first);
    EXPECT_EQ(got.last, r.expected.last);
  }
}

}  // namespace
}  // namespace rawstretch
