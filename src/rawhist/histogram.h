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

// A share in percent, exactly: units / 10^decimals (0.5% is {5, 1}), <= 100%.
struct exact_percent {
  std::uint64_t units = 0;
  int decimals = 0;  // 0 to max_percent_decimals
};

constexpr int max_percent_decimals = 17;

// The share a decimal number gives ("0.5", "-0", "1e-5"), if within 0..100
// with at most max_percent_decimals places once trailing zeros are dropped;
// `too_fine`, if given, says whether the places refused it.
std::optional<exact_percent> parse_percent(std::string_view text, bool* too_fine = nullptr);

bool operator<(const exact_percent& a, const exact_percent& b);

struct level_counts {
  std::uint64_t count[256] = {};
  std::uint64_t total() const;
};

void count_levels(const std::uint8_t* data, std::size_t size, level_counts& counts);

// The histogram after mapping every level through `table`.
level_counts stretched(const level_counts& counts, const stretch_table& table);

// Statistics of a non-empty histogram (total() > 0).
int min_level(const level_counts& counts);
int max_level(const level_counts& counts);
double mean_level(const level_counts& counts);

// The nearest-rank percentile, exactly: the lowest level that at least
// ceil(percent% of the pixels), and at least one, lie at or below.
int level_from_bottom(const level_counts& counts, exact_percent percent);

// The same from the top: the highest level with that many at or above.
int level_from_top(const level_counts& counts, exact_percent percent);

// ceil(a * b / c), exactly, for c > 0 and a result below 2^64.
std::uint64_t ceil_of_product_over(std::uint64_t a, std::uint64_t b, std::uint64_t c);

}  // namespace rawstretch

#endif
