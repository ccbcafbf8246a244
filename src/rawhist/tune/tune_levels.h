// SPDX-License-Identifier: MIT
// Ranges of levels in rawhist --tune: those a stretch clips, and those the
// histogram shows.
#ifndef RAWSTRETCH_TUNE_LEVELS_H
#define RAWSTRETCH_TUNE_LEVELS_H

#include <cstdint>

#include "histogram.h"
#include "level_mapping.h"

namespace rawstretch {

// Levels from `first` to `last`; none where first > last.
struct level_range {
  std::int32_t first;
  std::int32_t last;
};

// The levels the stretch clips at each end: at or beyond the bound, as the
// status line counts them (with an inverted stretch, the low bound and
// above, the high one and below); with equal bounds every level becomes 1,
// the low end's.
struct clipped_levels {
  level_range low;
  level_range high;
};

clipped_levels clipped_by(stretch_bounds bounds);

// The table the picture's levels go through: the stretch's for `bounds`,
// or with `before` every level as the file holds it.
stretch_table shown_levels_table(stretch_bounds bounds, bool before);

// The levels the histogram shows, whatever the screen's width: from the
// lowest to the highest of the image's levels, the start bounds and the
// suggested ones, with an eighth of that (3 levels at least) beyond either
// end for a margin, within 0..255. A low-contrast image's few levels then
// fill the width. `counts` not empty.
level_range histogram_levels(const level_counts& counts, stretch_bounds start,
                             stretch_bounds suggested);

}  // namespace rawstretch

#endif
