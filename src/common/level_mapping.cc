// SPDX-License-Identifier: MIT
#include "level_mapping.h"

#include "map_kernels.h"
#include "map_linear.h"

namespace rawstretch {

level_table build_level_table() {
  level_table levels{};
  for (int i = 1; i <= 127; ++i) levels.entries[i] = i;
  for (int i = 128; i <= 254; ++i) levels.entries[i] = i - 256;
  return levels;
}

int map_level(std::uint8_t v, stretch_bounds bounds) {
  // 64-bit differences never overflow for 32-bit bounds, and |d| * 255 stays
  // below 2^41, so the integer quotient (which truncates toward zero) is exact.
  const std::int64_t d = std::int64_t{v} - bounds.low;
  const std::int64_t w = std::int64_t{bounds.high} - bounds.low;
  if (w == 0) return 1;
  const std::int64_t q = d * 255 / w;
  if (q <= 1) return 1;
  if (q >= 254) return 254;
  return static_cast<int>(q);
}

stretch_table make_stretch_table(const level_table& levels, stretch_bounds bounds) {
  stretch_table table{};
  for (int v = 0; v < 256; ++v) {
    const std::int32_t entry = levels.entries[map_level(static_cast<std::uint8_t>(v), bounds)];
    table.out[v] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(entry) & 0xFFu);
  }
  // Levels clamped to 1..254 follow floor((v - low) * 255 / (high - low)).
  const std::int64_t run = std::int64_t{bounds.high} - bounds.low;
  if (run != 0) table.linear = linear_form_for(table, bounds.low, 255, run);
  return table;
}

void map_line(const std::uint8_t* input_line, std::uint8_t* output_line, std::size_t count,
              const stretch_table& table) {
  selected_kernel().run(input_line, output_line, count, table);
}

}  // namespace rawstretch
