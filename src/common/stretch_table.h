// SPDX-License-Identifier: MIT
// The run's per-byte lookup table: what the level mapping builds and what
// every map kernel reads. Kept apart so that the kernels need nothing else
// of the level mapping.
#ifndef RAWSTRETCH_STRETCH_TABLE_H
#define RAWSTRETCH_STRETCH_TABLE_H

#include <cstdint>

namespace rawstretch {

// The run's per-byte mapping: byte v of the input becomes out[v]. Built by
// make_stretch_table, every entry lies in 1..254.
struct stretch_table {
  std::uint8_t out[256];
};

}  // namespace rawstretch

#endif
