// SPDX-License-Identifier: MIT
// The screen of rawhist --tune, drawn from the cell histograms alone: the
// stretched picture (or the file's, with the clipped pixels painted where
// asked), the histogram of the source levels with the bounds marked (a bar
// chart with the stretch's line over it where the screen has the rows, else
// one line), a status line, and the help over them.
#ifndef RAWSTRETCH_TUNE_VIEW_H
#define RAWSTRETCH_TUNE_VIEW_H

#include <string>

#include "cell_histograms.h"
#include "colour_mode.h"
#include "console.h"
#include "histogram.h"
#include "histogram_scale.h"
#include "level_mapping.h"
#include "tune_levels.h"
#include "view_layout.h"
#include "view_options.h"

namespace rawstretch {

// The screen for `bounds` on a terminal of `size` (sides clamped to
// 1..max_screen_side), laid out as layout_view says, one text line per
// screen row, each ending in '\n': the picture in `mode`'s cells as
// --preview draws them (the file's levels with options.before; with
// options.clipping, a screen pixel half or more of whose image pixels clip
// at the low bound blue, at the high bound red, 'v' and '^' in ascii); the
// histogram of `counts` over `levels` (a column the mean of its levels'
// counts, linear or with options.log_counts logarithmic), with the
// stretch's line, the bounds' marks and the levels under them; the status
// line, its fields whole or left out where the screen is narrow; the help
// over them with options.help. Plain text no wider than the screen but for
// the colour modes' escapes. With options.pixels the picture's rows are
// empty lines, with options.histogram_pixels the bar chart's.
std::string render_view(const cell_histograms& cells, const level_counts& counts,
                        level_range levels, stretch_bounds bounds, terminal_size size,
                        colour_mode mode, const view_options& options = {});

}  // namespace rawstretch

#endif
