// SPDX-License-Identifier: MIT
// A picture at lower resolution, at the same size: what --tune shows while
// keys come faster than the terminal takes full frames, since it costs the
// terminal fewer bytes to read.
#ifndef RAWSTRETCH_COARSE_PICTURE_H
#define RAWSTRETCH_COARSE_PICTURE_H

#include <cstddef>

#include "picture.h"

namespace rawstretch {

// How many pixels a side of a coarse picture's blocks takes.
constexpr std::size_t coarse_block = 4;

// `picture` in blocks of `block` x `block` pixels (fewer at the right and
// bottom edges), each the colour of its top left pixel, overlay included,
// into `out` (its memory reused): the same width and height. `block` >= 1.
void make_coarse_picture(const grey_picture& picture, std::size_t block, grey_picture& out);

}  // namespace rawstretch

#endif
