// SPDX-License-Identifier: MIT
// The --tune picture in half blocks, drawn from the cell histograms.
#ifndef RAWSTRETCH_HALF_BLOCK_PICTURE_H
#define RAWSTRETCH_HALF_BLOCK_PICTURE_H

#include <cstddef>
#include <optional>
#include <string>

#include "cell_histograms.h"
#include "colour_mode.h"
#include "stretch_table.h"
#include "tune_levels.h"

namespace rawstretch {

// The picture of `cells` within `columns` x `rows` cells (rows >= 1),
// appended to `text` as `rows` lines: its pixels merged as merge_factor
// says, each the mean of its image pixels' levels mapped through `table`,
// two to a cell in `mode`'s cells as --preview draws them; with `clipped`,
// a pixel half or more of whose image pixels clip at the low end blue, at
// the high end red ('v' and '^' for a cell in ascii, where half or more of
// its two pixels' image pixels clip).
void render_half_blocks(std::string& text, const cell_histograms& cells, const stretch_table& table,
                        const std::optional<clipped_levels>& clipped, std::size_t columns,
                        std::size_t rows, colour_mode mode);

}  // namespace rawstretch

#endif
