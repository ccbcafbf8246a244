// SPDX-License-Identifier: MIT
#include "picture.h"

namespace rawstretch {

// Makes uniform pictures and picks each pixel's colour; blank_picture leaves the overlay empty,
// which has_overlay reads as none.
grey_picture blank_picture(std::size_t width, std::size_t height, std::uint8_t level) {
  grey_picture picture;
  picture.width = width;
  picture.height = height;
  picture.levels.assign(width * height, level);
  return picture;
}

rgb_colour shown_colour(std::uint8_t level, overlay_class mark) {
  switch (mark) {
    case overlay_class::clipped_low:
      return clipped_low_colour;
    case overlay_class::clipped_high:
      return clipped_high_colour;
    case overlay_class::none:
      // Falls out to the grey below, as does a value outside the enumerators.
      break;
  }
  return {level, level, level};
}

}  // namespace rawstretch
