// SPDX-License-Identifier: MIT
// A grey picture as the terminal's graphics show it: 8-bit levels, row by
// row, and where asked a mark on each pixel the stretch clips, painted in
// the colours the half-block view paints them.
#ifndef RAWSTRETCH_GRAPHICS_PICTURE_H
#define RAWSTRETCH_GRAPHICS_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rawstretch {

// What a pixel shows besides its grey: nothing, or that the stretch clips it
// at the low bound (painted blue) or at the high one (painted red).
enum class overlay_class : std::uint8_t { none = 0, clipped_low = 1, clipped_high = 2 };

struct rgb_colour {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};

// The colours of the clipped pixels, as the half-block view paints them.
constexpr rgb_colour clipped_low_colour{0, 95, 255};
constexpr rgb_colour clipped_high_colour{255, 0, 0};

struct grey_picture {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> levels;    // width * height, row by row
  std::vector<overlay_class> overlay;  // empty (no overlay), or one per level

  bool has_overlay() const { return !overlay.empty(); }
};

// A picture of `width` x `height`, every level `level`, without overlay.
grey_picture blank_picture(std::size_t width, std::size_t height, std::uint8_t level = 0);

// The colour a pixel shows: its grey, or its overlay's colour.
rgb_colour shown_colour(std::uint8_t level, overlay_class mark);

}  // namespace rawstretch

#endif
