// SPDX-License-Identifier: MIT
#include "histogram.h"

#include <cstring>
#include <string>

namespace rawstretch {

std::uint64_t level_counts::total() const {
  std::uint64_t sum = 0;
  for (std::uint64_t c : count) sum += c;
  return sum;
}

void count_levels(const std::uint8_t* data, std::size_t size, level_counts& counts) {
  // Eight tables, one per byte of a word, so that runs of equal bytes do not
  // chain increments through memory; 32-bit counters stay in L1 and are
  // folded into the totals before they can overflow.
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

int min_level(const level_counts& counts) { return level_from_bottom(counts, {0, 0}); }

int max_level(const level_counts& counts) { return level_from_top(counts, {0, 0}); }

double mean_level(const level_counts& counts) {
  long double sum = 0;
  for (int v = 0; v < 256; ++v) sum += static_cast<long double>(counts.count[v]) * v;
  return static_cast<double>(sum / static_cast<long double>(counts.total()));
}

namespace {

// 10^n, for n from 0 to 19.
std::uint64_t power_of_ten(int n) {
  std::uint64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// How many pixels `percent` of `total` is, rounded up, and at least one.
std::uint64_t rank_of(std::uint64_t total, exact_percent percent) {
  std::uint64_t rank =
      ceil_of_product_over(total, percent.units, 100 * power_of_ten(percent.decimals));
  if (rank < 1) rank = 1;
  if (rank > total) rank = total;
  return rank;
}

}  // namespace

std::optional<exact_percent> parse_percent(std::string_view text, bool* too_fine) {
  if (too_fine != nullptr) *too_fine = false;
  std::size_t i = 0;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // The significant digits, without the point, and how many came after it.
  std::string digits;
  long after_point = 0;
  bool point = false;
  bool any_digit = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      any_digit = true;
      if (!digits.empty() || c != '0') digits += c;
      if (point) ++after_point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return std::nullopt;
  // The exponent, held below a size that every share outgrows.
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool exponent_negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t first = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (i == first) return std::nullopt;
    if (exponent_negative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  // The value is digits * 10^scale, with the trailing zeros in the scale.
  long scale = exponent - after_point;
  while (!digits.empty() && digits.back() == '0') {
    digits.pop_back();
    ++scale;
  }
  if (digits.empty()) return exact_percent{0, 0};  // zero, "-0" among them
  if (negative) return std::nullopt;
  // Of 3 digits or more before the point, only 100 itself is kept.
  const long before_point = static_cast<long>(digits.size()) + scale;
  if (before_point > 3 || (before_point == 3 && digits != "1")) return std::nullopt;
  if (-scale > max_percent_decimals) {
    if (too_fine != nullptr) *too_fine = true;
    return std::nullopt;
  }
  // No more than 20 digits, worth no more than 100 * 10^17: within 64 bits.
  exact_percent share;
  share.decimals = scale < 0 ? static_cast<int>(-scale) : 0;
  for (const char c : digits) share.units = share.units * 10 + static_cast<std::uint64_t>(c - '0');
  for (long k = 0; k < scale; ++k) share.units *= 10;
  return share;
}

bool operator<(const exact_percent& a, const exact_percent& b) {
  // Both at the finer scale: at most 100 * 10^17 each.
  const int decimals = a.decimals > b.decimals ? a.decimals : b.decimals;
  return a.units * power_of_ten(decimals - a.decimals) <
         b.units * power_of_ten(decimals - b.decimals);
}

std::uint64_t ceil_of_product_over(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  // The 128-bit product, from 32-bit halves.
  const std::uint64_t mask = 0xFFFFFFFFu;
  const std::uint64_t low_low = (a & mask) * (b & mask);
  const std::uint64_t high_low = (a >> 32) * (b & mask);
  const std::uint64_t low_high = (a & mask) * (b >> 32);
  const std::uint64_t high_high = (a >> 32) * (b >> 32);
  const std::uint64_t middle = (low_low >> 32) + (high_low & mask) + (low_high & mask);
  const std::uint64_t high = high_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32);
  const std::uint64_t low = (middle << 32) | (low_low & mask);
  // Long division, a bit at a time; the remainder stays below c.
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
  for (int bit = 127; bit >= 0; --bit) {
    const bool carry = (remainder >> 63) != 0;
    const std::uint64_t next = bit >= 64 ? (high >> (bit - 64)) & 1 : (low >> bit) & 1;
    remainder = (remainder << 1) | next;
    quotient <<= 1;
    if (carry || remainder >= c) {
      remainder -= c;
      quotient |= 1;
    }
  }
  return quotient + (remainder != 0 ? 1 : 0);
}

int level_from_bottom(const level_counts& counts, exact_percent percent) {
  const std::uint64_t rank = rank_of(counts.total(), percent);
  std::uint64_t seen = 0;
  for (int v = 0; v < 256; ++v) {
    seen += counts.count[v];
    if (seen >= rank) return v;
  }
  return 255;
}

int level_from_top(const level_counts& counts, exact_percent percent) {
  const std::uint64_t rank = rank_of(counts.total(), percent);
  std::uint64_t seen = 0;
  for (int v = 255; v >= 0; --v) {
    seen += counts.count[v];
    if (seen >= rank) return v;
  }
  return 0;
}

}  // namespace rawstretch
