// SPDX-License-Identifier: MIT
#include "tune_levels.h"

#include <algorithm>

namespace rawstretch {

// Where low < high the two ranges cannot meet: 100 and 140 give 0..100 and 140..255. A bound
// outside 0..255 leaves its range empty, as -5 gives 0..-5.
clipped_levels clipped_by(stretch_bounds bounds) {
  // The range 1..0 holds no level, since its first is above its last.
  if (bounds.low == bounds.high) return {{0, 255}, {1, 0}};
  if (bounds.low < bounds.high) return {{0, bounds.low}, {bounds.high, 255}};
  return {{bounds.low, 255}, {0, bounds.high}};
}

stretch_table shown_levels_table(stretch_bounds bounds, bool before) {
  if (!before) return make_stretch_table(build_level_table(), bounds);
  stretch_table table;
  for (std::size_t v = 0; v < 256; ++v) table.out[v] = static_cast<std::uint8_t>(v);
  return table;
}

level_range histogram_levels(const level_counts& counts, stretch_bounds start,
                             stretch_bounds suggested) {
  std::int32_t lowest = min_level(counts);
  std::int32_t highest = max_level(counts);
  // Each bound is taken by itself, so their order does not matter.
  for (const std::int32_t b : {start.low, start.high, suggested.low, suggested.high}) {
    const std::int32_t level = std::clamp(b, 0, 255);
    lowest = std::min(lowest, level);
    highest = std::max(highest, level);
  }
  // Bounds 0 and 10 span 10, and 10 / 8 = 1 gives way to 3.
  const std::int32_t margin = std::max(3, (highest - lowest) / 8);
  return {std::max(lowest - margin, 0), std::min(highest + margin, 255)};
}

}  // namespace rawstretch
