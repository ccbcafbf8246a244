// SPDX-License-Identifier: MIT
// The per-byte mapping the map kernels read, apart from how it is made, so
// that the kernels need nothing of the stretch formula.
#ifndef RAWSTRETCH_STRETCH_TABLE_H
#define RAWSTRETCH_STRETCH_TABLE_H

#include <cstdint>

namespace rawstretch {

// Byte v becomes out[v].
struct stretch_table {
  std::uint8_t out[256];
};

}  // namespace rawstretch

#endif
