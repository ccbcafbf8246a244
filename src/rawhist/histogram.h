// SPDX-License-Identifier: MIT
// Level histograms of raw 8-bit images and the statistics shown by rawhist.
#ifndef RAWSTRETCH_HISTOGRAM_H
#define RAWSTRETCH_HISTOGRAM_H

#include <cstddef>
#include <cstdint>

#include "level_mapping.h"

namespace rawstretch {

struct level_counts {
  std::uint64_t count[256] = {};
  std::uint64_t total() const;
};

// Adds the levels of `size` bytes to `counts`.
void count_levels(const std::uint8_t* data, std::size_t size, level_counts& counts);

// The histogram the image would have after mapping every level through
// `table` (what rawstretch writes with those bounds).
level_counts stretched(const level_counts& counts, const stretch_table& table);

// Statistics of a non-empty histogram (total() > 0).
int min_level(const level_counts& counts);
int max_level(const level_counts& counts);
double mean_level(const level_counts& counts);

// The level at `percent` (0..100) from the bottom: the lowest level that at
// least ceil(percent% of the pixels), and at least one pixel, lie at or
// below (the nearest-rank percentile). 50 gives the (lower) median.
int level_from_bottom(const level_counts& counts, double percent);

// The level at `percent` from the top: the highest level that at least
// ceil(percent% of the pixels), and at least one pixel, lie at or above.
int level_from_top(const level_counts& counts, double percent);

}  // namespace rawstretch

#endif
