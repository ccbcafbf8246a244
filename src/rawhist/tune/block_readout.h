// SPDX-License-Identifier: MIT
// What rawhist --tune says of the picture in half blocks (or ascii) under
// the pointer, and the counts of a region of it, from the cell histograms
// alone: each picture pixel's histogram holds exactly the levels of the
// image pixels it stands for, so the image rectangle of a block of them,
// its lowest and highest levels and its counts are exact, from a file or a
// pipe alike.
#ifndef RAWSTRETCH_BLOCK_READOUT_H
#define RAWSTRETCH_BLOCK_READOUT_H

#include <string>
#include <vector>

#include "cell_histograms.h"
#include "histogram.h"
#include "level_mapping.h"
#include "picture_fit.h"
#include "view_layout.h"

namespace rawstretch {

// The image pixels that the picture pixels of `block` (inside the
// picture) stand for.
picture_rect image_rect_of(const cell_histograms& cells, const cell_block& block);

// The picture pixels whose image pixels all lie inside `rect`: for a
// rectangle that image_rect_of gave (or a span of two), the block it came
// from.
cell_block block_within(const cell_histograms& cells, const picture_rect& rect);

// The counts of the levels of `block`'s image pixels: the sum of its
// picture pixels' histograms.
level_counts counts_of(const cell_histograms& cells, const cell_block& block);

// The status line's field for the image pixels `rect` (not empty) of
// levels `counts`, with the spaces before it: "x X y Y: LEVEL -> STRETCHED"
// with the stretch `bounds` where it is one pixel, else the columns and
// lines it spans, "x FIRST..LAST y FIRST..LAST: LOW..HIGH".
std::string block_field(const picture_rect& rect, const level_counts& counts,
                        stretch_bounds bounds);

}  // namespace rawstretch

#endif
