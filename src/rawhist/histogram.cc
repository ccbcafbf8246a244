// SPDX-License-Identifier: MIT
#include "histogram.h"

#include <cmath>
#include <cstring>

namespace rawstretch {

std::uint64_t level_counts::total() const {
  std::uint64_t sum = 0;
  for (std::uint64_t c : count) sum += c;
  return sum;
}

void count_levels(const std::uint8_t* data, std::size_t size, level_counts& counts) {
  // Consecutive equal bytes would make one counter's increments wait on each
  // other through memory; eight tables, one for each byte of an 8-byte word,
  // let the increments proceed side by side. 32-bit counters keep the tables
  // within the L1 cache; they are folded into the 64-bit totals before they
  // can overflow.
  constexpr std::size_t chunk = std::size_t{1} << 31;
  while (size > 0) {
    const std::size_t n = size < chunk ? size : chunk;
    std::uint32_t t[8][256] = {};
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8) {
      std::uint64_t w;
      std::memcpy(&w, data + j, sizeof w);
      ++t[0][w & 0xFF];
      ++t[1][(w >> 8) & 0xFF];
      ++t[2][(w >> 16) & 0xFF];
      ++t[3][(w >> 24) & 0xFF];
      ++t[4][(w >> 32) & 0xFF];
      ++t[5][(w >> 40) & 0xFF];
      ++t[6][(w >> 48) & 0xFF];
      ++t[7][w >> 56];
    }
    for (; j < n; ++j) ++t[0][data[j]];
    for (int v = 0; v < 256; ++v) {
      std::uint64_t sum = 0;
      for (const auto& table : t) sum += table[v];
      counts.count[v] += sum;
    }
    data += n;
    size -= n;
  }
}

level_counts stretched(const level_counts& counts, const stretch_table& table) {
  level_counts out;
  for (int v = 0; v < 256; ++v) out.count[table.out[v]] += counts.count[v];
  return out;
}

int min_level(const level_counts& counts) { return level_from_bottom(counts, 0); }

int max_level(const level_counts& counts) { return level_from_top(counts, 0); }

double mean_level(const level_counts& counts) {
  long double sum = 0;
  for (int v = 0; v < 256; ++v) sum += static_cast<long double>(counts.count[v]) * v;
  return static_cast<double>(sum / static_cast<long double>(counts.total()));
}

namespace {

// How many pixels `percent` of `total` is, rounded up, and at least one.
std::uint64_t rank_of(std::uint64_t total, double percent) {
  const long double exact = static_cast<long double>(total) * percent / 100.0L;
  // Guard against 0.1% of 1000 coming out a hair above 1 in binary.
  auto rank = static_cast<std::uint64_t>(std::ceil(exact - 1e-9L));
  if (rank < 1) rank = 1;
  if (rank > total) rank = total;
  return rank;
}

}  // namespace

int level_from_bottom(const level_counts& counts, double percent) {
  const std::uint64_t rank = rank_of(counts.total(), percent);
  std::uint64_t seen = 0;
  for (int v = 0; v < 256; ++v) {
    seen += counts.count[v];
    if (seen >= rank) return v;
  }
  return 255;
}

int level_from_top(const level_counts& counts, double percent) {
  const std::uint64_t rank = rank_of(counts.total(), percent);
  std::uint64_t seen = 0;
  for (int v = 255; v >= 0; --v) {
    seen += counts.count[v];
    if (seen >= rank) return v;
  }
  return 0;
}

}  // namespace rawstretch
