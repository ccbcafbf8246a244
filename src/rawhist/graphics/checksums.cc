// SPDX-License-Identifier: MIT
#include "checksums.h"

#include <array>

namespace rawstretch {

namespace {

// Slicing by 8: table k gives the CRC of a byte followed by k zero bytes,
// so eight bytes go in with eight lookups and no dependence between them.
using crc_tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr crc_tables make_crc_tables() {
  crc_tables t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (std::size_t k = 1; k < 8; ++k) {
    for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xff];
  }
  return t;
}

constexpr crc_tables crc_table = make_crc_tables();

std::uint32_t little_endian_word(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::uint32_t crc32_update(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  const auto& t = crc_table;
  std::uint32_t c = ~crc;
  for (; size >= 8; data += 8, size -= 8) {
    const std::uint32_t one = c ^ little_endian_word(data);
    const std::uint32_t two = little_endian_word(data + 4);
    c = t[7][one & 0xff] ^ t[6][(one >> 8) & 0xff] ^ t[5][(one >> 16) & 0xff] ^ t[4][one >> 24] ^
        t[3][two & 0xff] ^ t[2][(two >> 8) & 0xff] ^ t[1][(two >> 16) & 0xff] ^ t[0][two >> 24];
  }
  for (; size > 0; ++data, --size) c = t[0][(c ^ *data) & 0xff] ^ (c >> 8);
  return ~c;
}

std::uint32_t adler32_update(std::uint32_t adler, const std::uint8_t* data, std::size_t size) {
  constexpr std::uint32_t modulus = 65521;
  // The most bytes whose sums cannot overflow 32 bits before the modulo.
  constexpr std::size_t run = 5552;
  std::uint32_t a = adler & 0xffff;
  std::uint32_t b = adler >> 16;
  while (size > 0) {
    const std::size_t n = size < run ? size : run;
    for (std::size_t i = 0; i < n; ++i) {
      a += data[i];
      b += a;
    }
    a %= modulus;
    b %= modulus;
    data += n;
    size -= n;
  }
  return b << 16 | a;
}

}  // namespace rawstretch
