// SPDX-License-Identifier: MIT
// The --tune status line, and the help over the view.
#ifndef RAWSTRETCH_STATUS_LINE_H
#define RAWSTRETCH_STATUS_LINE_H

#include <cstddef>
#include <string>
#include <vector>

#include "histogram.h"
#include "level_mapping.h"

namespace rawstretch {

// The status line in no more than `width` columns: the bounds, the
// `notes` (each with the spaces before it), the shares of `counts` at or
// beyond the low and the high bound (those become 1 and 254; with equal
// bounds, that every pixel becomes 1), "inverted" where low > high, which
// picture is shown (`before`: as in the file; `zoom` > 0: at 1:zoom), then
// the longest account of the keys that fits. Where not even the fields
// fit, as many of them as fit, from the first: a field is shown whole or
// not at all, so that no number is ever cut.
std::string status_line(const level_counts& counts, stretch_bounds bounds, bool before,
                        std::size_t zoom, const std::vector<std::string>& notes, std::size_t width);

// The keys and mouse actions in a box, centred over the lines of `text`
// above its last (the status line, left as it is), as much of it as the
// rows and the `columns` hold.
void write_help(std::string& text, std::size_t columns);

}  // namespace rawstretch

#endif
