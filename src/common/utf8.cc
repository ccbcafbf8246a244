// SPDX-License-Identifier: MIT
#include "utf8.h"

namespace rawstretch {

// Decodes one sequence at a time, and the whole-string check steps from one to the next until one
// is refused or the end is reached. When 0 is returned, `code` may hold a partial value.
std::size_t utf8_sequence(const std::string& s, std::size_t i, std::uint32_t& code) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  std::size_t length = 0;
  if (b < 0x80) {
    code = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    code = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    code = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    code = b & 0x07u;
  } else {
    return 0;
  }
  if (i + length > s.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  // Indexed by length: E0 80 AF decodes to 0x2F, under the 0x800 that three bytes must reach, so
  // it is refused.
  const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool is_utf8(const std::string& s) {
  std::uint32_t code = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t length = utf8_sequence(s, i, code);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace rawstretch
