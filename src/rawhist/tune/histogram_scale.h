// SPDX-License-Identifier: MIT
// The histogram's levels laid out on a screen's columns, and the levels
// written under it.
#ifndef RAWSTRETCH_HISTOGRAM_SCALE_H
#define RAWSTRETCH_HISTOGRAM_SCALE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tune_levels.h"

namespace rawstretch {

// How the histogram lays its levels out on the columns of a screen. Where
// they fit, each level takes the same whole number of columns, and the
// levels shown are widened evenly (within 0..255) to fill the width as far
// as that allows; else each column stands for the levels from
// first + ceil(c * n / width) up to the next column's first, n the number
// of levels. Either way every column has a level: the first it stands for.
class histogram_scale {
 public:
  // `levels` within 0..255, first <= last; width >= 1.
  histogram_scale(level_range levels, std::size_t width);

  // Columns used, from the left: no more than the width.
  std::size_t columns() const { return columns_; }
  // The levels shown.
  level_range levels() const { return {first_, first_ + count_ - 1}; }
  // The column that stands for `level`; levels beyond those shown at the
  // nearer end.
  std::size_t column_of(std::int32_t level) const;
  // The levels that column `column` (< columns()) stands for.
  level_range levels_at(std::size_t column) const;

 private:
  std::int32_t first_;
  std::int32_t count_;
  std::size_t columns_;
  std::size_t per_level_;  // columns to a level; 0 where a column has several levels
};

// A level written under the histogram, from the column that stands for it.
struct level_label {
  std::size_t column;  // where its number starts
  std::int32_t level;
};

// The levels written under the marks, each from the column that stands for
// it, every 1, 2, 5, 10, 20, 25, 50 or 100 levels (the least step with five
// columns or more between them), none running into the next or past the
// last column.
std::vector<level_label> level_labels(const histogram_scale& scale);

}  // namespace rawstretch

#endif
