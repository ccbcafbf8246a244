// SPDX-License-Identifier: MIT
// The levels of a rectangle of the image, counted from the held image's
// pixels: exact, whether they are held in memory or read again from the
// file, for the bounds taken from a part of the picture.
#ifndef RAWSTRETCH_REGION_COUNTS_H
#define RAWSTRETCH_REGION_COUNTS_H

#include "held_image.h"
#include "histogram.h"
#include "picture_fit.h"

namespace rawstretch {

// The counts of the levels of the pixels of `rect` (inside the image).
// Throws failure where the file cannot be read again (held_image::rows).
level_counts count_region(const held_image& held, const picture_rect& rect);

}  // namespace rawstretch

#endif
