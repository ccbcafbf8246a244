// SPDX-License-Identifier: MIT
// Cutting UTF-16 text (the Windows console's) into pieces without cutting a
// character in two.
#ifndef RAWSTRETCH_UTF16_H
#define RAWSTRETCH_UTF16_H

#include <cstddef>
#include <cstdint>

namespace rawstretch {

// How many of `size` units to hand over in a piece of at most `limit` (>= 2),
// never ending between the halves of a surrogate pair.
template <typename Unit>
std::size_t utf16_piece_size(const Unit* text, std::size_t size, std::size_t limit) {
  if (size <= limit) return size;
  const auto last = static_cast<std::uint32_t>(text[limit - 1]);
  const bool high_surrogate = last >= 0xD800 && last <= 0xDBFF;
  return high_surrogate ? limit - 1 : limit;
}

}  // namespace rawstretch

#endif
