// SPDX-License-Identifier: MIT
// The screen of rawhist --tune, drawn from the cell histograms alone: the
// stretched picture, a one-line histogram of the source levels with the
// bounds marked, and a status line.
#ifndef RAWSTRETCH_TUNE_VIEW_H
#define RAWSTRETCH_TUNE_VIEW_H

#include <string>

#include "console.h"
#include "histogram.h"
#include "level_mapping.h"
#include "preview.h"
#include "tune_model.h"

namespace rawstretch {

// The most columns and rows drawn: a terminal that reports more is drawn as
// if it had these, so that no size it reports makes the screen's text
// large (the picture itself never outgrows the histograms).
constexpr int max_screen_side = 10000;

// The screen for `bounds` on a terminal of `size` (columns and rows of at
// least 1, at most max_screen_side), one text line per screen row, each
// ending in '\n': the picture in the rows above the last two, with `mode`'s
// cells exactly as --preview draws them (cells of several picture pixels
// where the picture would not fit), then the histogram of `counts` (the
// image's levels) and the status line, in plain text no wider than the
// screen. With fewer than three rows the picture is left out, then the
// histogram.
std::string render_view(const cell_histograms& cells, const level_counts& counts,
                        stretch_bounds bounds, terminal_size size, colour_mode mode);

// The escapes and text that replace what a terminal of `size` shows with
// `screen` (lines as render_view makes them, every character one column
// wide), written over it from the top left without clearing it first. A
// line's rest is erased only where the line is narrower than the screen:
// after a full line the cursor waits on the last column, which an erase
// would blank. Rows below the last line are erased.
std::string screen_update(const std::string& screen, terminal_size size);

}  // namespace rawstretch

#endif
