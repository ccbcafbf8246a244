// SPDX-License-Identifier: MIT
// What rawhist --tune says of the image under the pointer while it is over
// the picture drawn in the terminal's graphics: the image pixel there, its
// level in the file and after the stretch, and, where the character cell
// under the pointer stands for many image pixels, their lowest and highest
// levels; and the image pixels a part of the screen covers, for a region.
#ifndef RAWSTRETCH_POINTER_READOUT_H
#define RAWSTRETCH_POINTER_READOUT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "held_image.h"
#include "level_mapping.h"
#include "picture_fit.h"
#include "tune_levels.h"
#include "tune_picture.h"

namespace rawstretch {

// A part of the screen in screen pixels from the picture's top left: from
// (left, top) up to (right, bottom), those excluded.
struct screen_box {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;
};

// The image pixels that the screen pixels of `box` show of the picture
// `shown`, wholly or in part: for a reduced picture every image pixel that
// a screen pixel of the box averages, for an enlarged one every pixel
// repeated there, zoomed the pixels shown there. Empty (0 x 0) where the box
// misses the picture.
picture_rect image_rect_under(const tune_picture& shown, const screen_box& box);

struct pointer_readout {
  picture_point at;          // the image pixel shown at the box's centre
  std::uint8_t level = 0;    // its level in the file
  picture_rect block;        // the image pixels the box shows
  level_range levels{0, 0};  // their lowest and highest level
};

// The readout for the screen pixels of `box` (a character cell): nothing
// where its centre is off the picture. The levels are the held image's,
// read again from the file where it is not in memory (failure where that
// fails).
std::optional<pointer_readout> read_under(const held_image& held, const tune_picture& shown,
                                          const screen_box& box);

// The status line's fields for `readout` with the stretch `bounds`, each
// with the spaces before it: "x X y Y: LEVEL -> STRETCHED", then, where the
// cell stands for more than one image pixel, "W x H: LOW..HIGH".
std::vector<std::string> readout_fields(const pointer_readout& readout, stretch_bounds bounds);

}  // namespace rawstretch

#endif
