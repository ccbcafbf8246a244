// SPDX-License-Identifier: MIT
#include "base64.h"

namespace rawstretch {

namespace {

// Packs three bytes into a 24-bit value and cuts it into four 6-bit indexes into this table; one
// or two bytes left over are padded to a full group of four.
const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

void append_base64(std::string& out, const std::uint8_t* data, std::size_t size) {
  const std::size_t start = out.size();
  // Makes room for the whole text at once, as the writes below go through a raw pointer.
  out.resize(start + base64_length(size));
  char* to = &out[start];
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3, to += 4) {
    const std::uint32_t v = static_cast<std::uint32_t>(data[i]) << 16 |
                            static_cast<std::uint32_t>(data[i + 1]) << 8 | data[i + 2];
    to[0] = alphabet[v >> 18];
    to[1] = alphabet[(v >> 12) & 63];
    to[2] = alphabet[(v >> 6) & 63];
    to[3] = alphabet[v & 63];
  }
  if (i < size) {
    // For "f" alone, v is 0x660000, giving indexes 25 and 32, so "Zg==".
    const bool two = i + 1 < size;
    const std::uint32_t v = static_cast<std::uint32_t>(data[i]) << 16 |
                            (two ? static_cast<std::uint32_t>(data[i + 1]) << 8 : 0);
    to[0] = alphabet[v >> 18];
    to[1] = alphabet[(v >> 12) & 63];
    to[2] = two ? alphabet[(v >> 6) & 63] : '=';
    to[3] = '=';
  }
}

}  // namespace rawstretch
