// SPDX-License-Identifier: MIT
// Cutting UTF-16 text (the Windows console's) into pieces without cutting a
// character in two.
#ifndef RAWSTRETCH_UTF16_H
#define RAWSTRETCH_UTF16_H

#include <cstddef>
#include <cstdint>

namespace rawstretch {

// The number of units of `text` (`size` units, `limit` >= 2) to hand over in
// one piece of at most `limit` units: all of them if they fit, else `limit`,
// or `limit` - 1 where the piece would end between the two halves of a
// surrogate pair. Each piece then holds whole characters, so a console that
// converts piece by piece never sees half of an emoji. Unit is a 16-bit type
// (wchar_t on Windows, char16_t elsewhere).
template <typename Unit>
std::size_t utf16_piece_size(const Unit* text, std::size_t size, std::size_t limit) {
  if (size <= limit) return size;
  const auto last = static_cast<std::uint32_t>(text[limit - 1]);
  const bool high_surrogate = last >= 0xD800 && last <= 0xDBFF;
  return high_surrogate ? limit - 1 : limit;
}

}  // namespace rawstretch

#endif
