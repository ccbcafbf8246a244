// SPDX-License-Identifier: MIT
#include "histogram_scale.h"

#include <algorithm>
#include <string>

namespace rawstretch {

namespace {

// Lays a range of levels out on screen columns and picks the levels to write under them. The
// constructor chooses the layout once and records it in per_level_: nonzero gives each level that
// many columns, 0 makes a column stand for one or more levels. column_of and levels_at both branch
// on it and must stay inverse to each other, so the first rounds down where the second rounds up.
// level_labels works from the finished scale.
std::size_t ceil_div(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

}  // namespace

histogram_scale::histogram_scale(level_range levels, std::size_t width)
    : first_(levels.first), count_(levels.last - levels.first + 1), columns_(width), per_level_(0) {
  const auto count = static_cast<std::size_t>(count_);
  // Past this return the quotient below is at least 1, so dividing by it is sound.
  if (count > width) return;
  per_level_ = width / count;
  // As many more levels as the width holds at that many columns each,
  // shared out on either side.
  const auto shown = static_cast<std::int32_t>(std::min<std::size_t>(256, width / per_level_));
  // 85..135 on 120 columns: 60 shown, 85 - 9 / 2 = 81, so 81..140.
  first_ = std::clamp(first_ - (shown - count_) / 2, 0, 256 - shown);
  count_ = shown;
  columns_ = static_cast<std::size_t>(shown) * per_level_;
}

std::size_t histogram_scale::column_of(std::int32_t level) const {
  const auto v = static_cast<std::size_t>(std::clamp(level, first_, first_ + count_ - 1) - first_);
  if (per_level_ != 0) return v * per_level_;
  return v * columns_ / static_cast<std::size_t>(count_);
}

level_range histogram_scale::levels_at(std::size_t column) const {
  if (per_level_ != 0) {
    const auto v = first_ + static_cast<std::int32_t>(column / per_level_);
    return {v, v};
  }
  const auto count = static_cast<std::size_t>(count_);
  // The last column ends at start(columns_) - 1, the last level.
  const auto start = [&](std::size_t c) {
    return first_ + static_cast<std::int32_t>(ceil_div(c * count, columns_));
  };
  return {start(column), start(column + 1) - 1};
}

std::vector<level_label> level_labels(const histogram_scale& scale) {
  const std::size_t columns = scale.columns();
  const level_range shown = scale.levels();
  const auto span = [&](std::int32_t step) {
    const std::int32_t first = (shown.first + step - 1) / step * step;
    // Fewer than two multiples shown: nothing can crowd.
    if (first + step > shown.last) return columns;
    return scale.column_of(first + step) - scale.column_of(first);
  };
  std::int32_t step = 1;
  for (std::int32_t s : {1, 2, 5, 10, 20, 25, 50, 100}) {
    step = s;
    if (span(s) >= 5) break;
  }
  std::vector<level_label> labels;
  std::size_t free_from = 0;
  for (std::int32_t v = (shown.first + step - 1) / step * step; v <= shown.last; v += step) {
    const std::size_t width = std::to_string(v).size();
    const std::size_t at = scale.column_of(v);
    if (at < free_from || at + width > columns) continue;
    labels.push_back({at, v});
    free_from = at + width + 1;
  }
  return labels;
}

}  // namespace rawstretch
