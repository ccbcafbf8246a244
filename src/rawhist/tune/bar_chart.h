// SPDX-License-Identifier: MIT
// The --tune histogram in text: one line of the ascii ramp, or a bar chart
// with the stretch's line over it, the bounds' marks and the levels.
#ifndef RAWSTRETCH_BAR_CHART_H
#define RAWSTRETCH_BAR_CHART_H

#include <cstddef>
#include <string>

#include "colour_mode.h"
#include "histogram.h"
#include "histogram_scale.h"
#include "level_mapping.h"

namespace rawstretch {

// One character per column of `scale` from the ascii ramp " .:-=+*#%@" (a
// column the mean count of its levels, as a share of the highest column's,
// linear or with `log_counts` logarithmic), with '[' for the low bound's
// column, ']' for the high one's, '|' where they share one.
std::string histogram_line(const level_counts& counts, const histogram_scale& scale,
                           stretch_bounds bounds, bool log_counts);

// Appends the bar chart in `rows` rows (bars in eighths of a row; '.', ':'
// and '#' in ascii), the stretch's line over it in braille dots (bright
// yellow; in ascii the strokes nearest them), then the line of the bounds'
// marks and the line of levels. With `in_pixels`, the chart's rows are
// empty lines (the terminal's graphics draw it); the marks and the levels
// are written still.
void render_bars(std::string& text, const level_counts& counts, const histogram_scale& scale,
                 stretch_bounds bounds, std::size_t rows, colour_mode mode, bool log_counts,
                 bool in_pixels);

}  // namespace rawstretch

#endif
