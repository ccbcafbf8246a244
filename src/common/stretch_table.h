// SPDX-License-Identifier: MIT
// The per-byte mapping the map kernels read, apart from how it is made, so
// that the kernels need nothing of the stretch formula.
#ifndef RAWSTRETCH_STRETCH_TABLE_H
#define RAWSTRETCH_STRETCH_TABLE_H

#include <cstdint>

namespace rawstretch {

// The same mapping as arithmetic, which vector units do faster than a
// lookup: out[v] = (v * slope + offset) >> shift (the sum in 32 bits, the
// shift arithmetic), held within low..high. Usable only where `exact`:
// set by whoever made the table once the form gave every entry of out.
struct linear_form {
  bool exact = false;
  std::int32_t slope = 0;
  std::int32_t offset = 0;
  int shift = 0;  // 0..31
  std::uint8_t low = 0;
  std::uint8_t high = 255;
};

// Byte v becomes out[v]. Whoever changes out after the table was made
// clears linear.exact.
struct stretch_table {
  std::uint8_t out[256];
  linear_form linear;
};

}  // namespace rawstretch

#endif
