// SPDX-License-Identifier: MIT
#include "numbers.h"

namespace rawstretch {

// Builds the magnitude digit by digit in 64 bits, applying the sign last.
std::optional<std::int32_t> parse_int32(const std::string& word) {
  std::size_t i = 0;
  const bool negative = !word.empty() && word[0] == '-';
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) i = 1;
  // True for an empty word and for a lone sign.
  if (i == word.size()) return std::nullopt;
  // Accumulate the magnitude; 2^31 is allowed so that -2147483648 parses.
  const std::int64_t limit = std::int64_t{INT32_MAX} + (negative ? 1 : 0);
  std::int64_t magnitude = 0;
  for (; i < word.size(); ++i) {
    const char c = word[i];
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    // Checked after each digit, so magnitude stays within 2^31 and the next multiplication cannot
    // overflow, however long the word.
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace rawstretch
