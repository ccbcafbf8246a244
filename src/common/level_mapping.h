// SPDX-License-Identifier: MIT
// Linear contrast stretch of 8-bit levels: the formula, the lookup table,
// and the per-line mapping.
#ifndef RAWSTRETCH_LEVEL_MAPPING_H
#define RAWSTRETCH_LEVEL_MAPPING_H

#include <cstddef>
#include <cstdint>

#include "stretch_table.h"

namespace rawstretch {

// The two levels as typed: high may lie below low (inverting the image), either outside 0..255.
struct stretch_bounds {
  std::int32_t low;
  std::int32_t high;
};

// Indexed by output level: entries 1..254 hold their level's byte read as a
// signed 8-bit number (1..127, then -128..-2); 0 and 255 (never mapped to) hold 0.
struct level_table {
  std::int32_t entries[256];
};

level_table build_level_table();

// trunc((v - low) * 255 / (high - low)) held within 1..254, exact for every
// pair of 32-bit bounds; equal bounds give 1.
int map_level(std::uint8_t v, stretch_bounds bounds);

// out[v] is the low 8 bits of levels.entries[map_level(v, bounds)]; with
// its linear form where one gives every entry (see map_linear.h).
stretch_table make_stretch_table(const level_table& levels, stretch_bounds bounds);

// output_line[j] = table.out[input_line[j]] for j < count, by
// selected_kernel(). The lines may be one buffer; no other overlap.
void map_line(const std::uint8_t* input_line, std::uint8_t* output_line, std::size_t count,
              const stretch_table& table);

}  // namespace rawstretch

#endif
