// SPDX-License-Identifier: MIT
// The histogram of rawhist --tune as a picture in the terminal's own
// graphics: every level shown its own columns of pixels with a bar of its
// count, the levels the stretch clips shaded, and the stretch's line drawn
// straight from the low bound at the foot to the high one at the top.
#ifndef RAWSTRETCH_HISTOGRAM_PICTURE_H
#define RAWSTRETCH_HISTOGRAM_PICTURE_H

#include <cstddef>
#include <cstdint>

#include "histogram.h"
#include "level_mapping.h"
#include "picture.h"
#include "tune_levels.h"

namespace rawstretch {

// The greys of the histogram's picture.
struct histogram_greys {
  static constexpr std::uint8_t background = 24;
  static constexpr std::uint8_t clipped_background = 72;  // a level the stretch clips
  static constexpr std::uint8_t bar = 176;
  static constexpr std::uint8_t clipped_bar = 120;
  static constexpr std::uint8_t line = 255;
};

struct histogram_picture_request {
  level_range levels{0, 255};  // shown from left to right, within 0..255, first <= last
  stretch_bounds bounds{0, 255};
  bool log_counts = false;  // bars of log(1 + count)
  std::size_t width = 0;    // in pixels
  std::size_t height = 0;
};

// The level that pixel column `x` (< width) shows: the levels shown share
// the width evenly, from the left.
std::int32_t level_at_pixel(level_range levels, std::size_t width, std::size_t x);

// The picture of `counts` for `request` into `out` (its memory reused),
// width x height, without overlay. Each column's bar rises from the foot
// by its level's share of the highest count shown (rounded, at least a
// pixel for a level with any); the background, and the bars, of the levels
// clipped_by(bounds) counts are shaded; over them the stretch's line, a
// pixel wide and joined, from the middle of the low bound's columns at the
// foot to the middle of the high bound's at the top (bounds beyond the
// levels shown go on past the edge; equal bounds: a line straight up).
void make_histogram_picture(const level_counts& counts, const histogram_picture_request& request,
                            grey_picture& out);

}  // namespace rawstretch

#endif
