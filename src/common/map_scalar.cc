// SPDX-License-Identifier: MIT
#include "map_scalar.h"

namespace rawstretch {

void map_scalar(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                const stretch_table& table) {
  const std::uint8_t* t = table.out;
  std::size_t j = 0;
  // Four independent lookups per step keep several loads in flight.
  for (; j + 4 <= count; j += 4) {
    const std::uint8_t a = t[in[j]];
    const std::uint8_t b = t[in[j + 1]];
    const std::uint8_t c = t[in[j + 2]];
    const std::uint8_t d = t[in[j + 3]];
    out[j] = a;
    out[j + 1] = b;
    out[j + 2] = c;
    out[j + 3] = d;
  }
  for (; j < count; ++j) out[j] = t[in[j]];
}

}  // namespace rawstretch
