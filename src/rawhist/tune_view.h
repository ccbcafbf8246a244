// SPDX-License-Identifier: MIT
// The screen of rawhist --tune, drawn from the cell histograms alone: the
// stretched picture, a one-line histogram of the source levels with the
// bounds marked, and a status line.
#ifndef RAWSTRETCH_TUNE_VIEW_H
#define RAWSTRETCH_TUNE_VIEW_H

#include <string>

#include "histogram.h"
#include "level_mapping.h"
#include "preview.h"
#include "console.h"
#include "tune_model.h"

namespace rawstretch {

// The screen for `bounds` on a terminal of `size` (columns and rows of at
// least 1), one text line per screen row, each ending in '\n': the picture
// in the rows above the last two, with `mode`'s cells exactly as --preview
// draws them (cells of several picture pixels where the picture would not
// fit), then the histogram of `counts` (the image's levels) and the status
// line, in plain text no wider than the screen. With fewer than three rows
// the picture is left out, then the histogram.
std::string render_view(const cell_histograms& cells, const level_counts& counts,
                        stretch_bounds bounds, terminal_size size, colour_mode mode);

}  // namespace rawstretch

#endif
