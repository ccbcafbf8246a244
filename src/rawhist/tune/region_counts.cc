// SPDX-License-Identifier: MIT
#include "region_counts.h"

#include <cstdint>

namespace rawstretch {

// Takes the rectangle's rows from top to bottom through one reader, adding each pixel to its
// level's count; an empty rectangle adds nothing.
level_counts count_region(const held_image& held, const picture_rect& rect) {
  level_counts counts;
  held_image::rows rows(held);
  for (std::size_t y = rect.top; y < rect.top + rect.height; ++y) {
    const std::uint8_t* row = rows.row(y) + rect.left;
    for (std::size_t x = 0; x < rect.width; ++x) ++counts.count[row[x]];
  }
  return counts;
}

}  // namespace rawstretch
