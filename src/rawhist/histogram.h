// SPDX-License-Identifier: MIT
// Level histograms of raw 8-bit images and the statistics shown by rawhist.
#ifndef RAWSTRETCH_HISTOGRAM_H
#define RAWSTRETCH_HISTOGRAM_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "level_mapping.h"

namespace rawstretch {

// A share in percent, exactly as its decimal digits give it:
// units / 10^decimals (0.5% is {5, 1}), no more than 100%.
struct exact_percent {
  std::uint64_t units = 0;
  int decimals = 0;  // 0 to max_percent_decimals
};

// The finest share held: 17 places after the point.
constexpr int max_percent_decimals = 17;

// The share a decimal number gives (digits with an optional point, an
// optional sign, an optional exponent: "0.5", "-0", "1e-5", "5E-1"), if it
// lies within 0..100 and has no more than max_percent_decimals places once
// trailing zeros are dropped. `too_fine`, if given, says whether that was
// what refused it.
std::optional<exact_percent> parse_percent(std::string_view text, bool* too_fine = nullptr);

// Whether share `a` is less than share `b`.
bool operator<(const exact_percent& a, const exact_percent& b);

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

// The level at `percent` from the bottom: the lowest level that at least
// ceil(percent% of the pixels), and at least one pixel, lie at or below (the
// nearest-rank percentile), that rank worked out exactly. 50 gives the
// (lower) median.
int level_from_bottom(const level_counts& counts, exact_percent percent);

// The level at `percent` from the top: the highest level that at least
// ceil(percent% of the pixels), and at least one pixel, lie at or above.
int level_from_top(const level_counts& counts, exact_percent percent);

// ceil(a * b / c), exactly, for c > 0 and a result below 2^64 (for tests).
std::uint64_t ceil_of_product_over(std::uint64_t a, std::uint64_t b, std::uint64_t c);

}  // namespace rawstretch

#endif
