// SPDX-License-Identifier: MIT
// Linear contrast stretch of 8-bit levels: the formula, the run's lookup
// table, and the per-line mapping through that table.
#ifndef RAWSTRETCH_LEVEL_MAPPING_H
#define RAWSTRETCH_LEVEL_MAPPING_H

#include <cstddef>
#include <cstdint>

namespace rawstretch {

// The run's per-byte mapping, what every map kernel reads: byte v of the
// input becomes out[v], in 1..254 (make_stretch_table).
struct stretch_table {
  std::uint8_t out[256];
};

// The two levels typed by the user, taken as typed: high may lie below low
// (the image is inverted) and either may lie outside 0..255.
struct stretch_bounds {
  std::int32_t low;
  std::int32_t high;
};

// 256 entries indexed by output level. Entries 1..254 hold the byte value of
// their level read as a signed 8-bit number (1..127, then -128..-2); entries 0
// and 255 are never produced by map_level and hold 0.
struct level_table {
  std::int32_t entries[256];
};

// Fills entries 1..254 as described on level_table.
level_table build_level_table();

// Output level for input level v (0..255):
// trunc((v - low) * 255 / (high - low)) held within 1..254, computed exactly
// for every pair of 32-bit bounds. Equal bounds give 1 for every level.
int map_level(std::uint8_t v, stretch_bounds bounds);

// Builds the per-byte table once per run: out[v] is the low 8 bits of
// levels.entries[map_level(v, bounds)].
stretch_table make_stretch_table(const level_table& levels, stretch_bounds bounds);

// Sets output_line[j] = table.out[input_line[j]] for j in 0..count-1, in the
// kernel selected_kernel() names. output_line may be the same buffer as
// input_line (mapping in place); other overlaps are not allowed. A count of 0
// does nothing.
void map_line(const std::uint8_t* input_line, std::uint8_t* output_line, std::size_t count,
              const stretch_table& table);

}  // namespace rawstretch

#endif
