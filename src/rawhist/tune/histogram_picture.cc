// SPDX-License-Identifier: MIT
#include "histogram_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rawstretch {

namespace {

// The pixel x at which level `v`'s columns are halved (beyond the picture
// for a level beyond those shown).
double middle_of(level_range levels, std::size_t width, std::int32_t v) {
  const double n = levels.last - levels.first + 1;
  return (static_cast<double>(v - levels.first) + 0.5) * static_cast<double>(width) / n;
}

}  // namespace

std::int32_t level_at_pixel(level_range levels, std::size_t width, std::size_t x) {
  const auto n = static_cast<std::size_t>(levels.last - levels.first) + 1;
  return levels.first + static_cast<std::int32_t>(x * n / width);
}

void make_histogram_picture(const level_counts& counts, const histogram_picture_request& request,
                            grey_picture& out) {
  const std::size_t width = request.width;
  const std::size_t height = request.height;
  out.width = width;
  out.height = height;
  out.overlay.clear();
  out.levels.resize(width * height);
  if (width == 0 || height == 0) return;
  const level_range levels = request.levels;
  const auto value = [&](std::int32_t v) {
    const auto n = static_cast<double>(counts.count[static_cast<std::size_t>(v)]);
    return request.log_counts ? std::log1p(n) : n;
  };
  double highest = 0.0;
  for (std::int32_t v = levels.first; v <= levels.last; ++v) highest = std::max(highest, value(v));
  const clipped_levels clipped = clipped_by(request.bounds);
  const auto clips = [&](std::int32_t v) {
    return (v >= clipped.low.first && v <= clipped.low.last) ||
           (v >= clipped.high.first && v <= clipped.high.last);
  };
  // Each column's bar and greys, then the rows from the top: a pixel is
  // its column's bar grey from the bar's top row down, else its background.
  std::vector<std::size_t> bar_top(width);
  std::vector<std::uint8_t> back(width);
  std::vector<std::uint8_t> fill(width);
  for (std::size_t x = 0; x < width; ++x) {
    const std::int32_t v = level_at_pixel(levels, width, x);
    const bool shaded = clips(v);
    std::size_t bar = 0;
    if (highest > 0.0 && value(v) > 0.0) {
      const double share = value(v) / highest;
      bar = std::clamp<std::size_t>(
          static_cast<std::size_t>(std::lround(share * static_cast<double>(height))), 1, height);
    }
    bar_top[x] = height - bar;
    back[x] = shaded ? histogram_greys::clipped_background : histogram_greys::background;
    fill[x] = shaded ? histogram_greys::clipped_bar : histogram_greys::bar;
  }
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* row = out.levels.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) row[x] = y >= bar_top[x] ? fill[x] : back[x];
  }
  // The stretch's line: in each column it crosses, the rows from where it
  // enters to where it leaves, so that it is joined.
  const double x0 = middle_of(levels, width, request.bounds.low);
  const double x1 = middle_of(levels, width, request.bounds.high);
  const double foot = static_cast<double>(height - 1);
  const auto draw = [&](std::size_t x, double from, double to) {
    const auto top = static_cast<std::size_t>(std::lround(std::min(from, to)));
    const auto bottom = static_cast<std::size_t>(std::lround(std::max(from, to)));
    for (std::size_t y = top; y <= bottom && y < height; ++y) {
      out.levels[y * width + x] = histogram_greys::line;
    }
  };
  if (x0 == x1) {
    if (x0 >= 0.0 && x0 < static_cast<double>(width)) draw(static_cast<std::size_t>(x0), 0.0, foot);
    return;
  }
  const double left = std::min(x0, x1);
  const double right = std::max(x0, x1);
  const auto row_at = [&](double x) {
    const double t = std::clamp((x - x0) / (x1 - x0), 0.0, 1.0);
    return foot * (1.0 - t);
  };
  const double first = std::max(0.0, std::floor(left));
  const double last = std::min(static_cast<double>(width) - 1.0, std::floor(right));
  if (last < first) return;
  for (auto x = static_cast<std::size_t>(first); x <= static_cast<std::size_t>(last); ++x) {
    const auto at = static_cast<double>(x);
    draw(x, row_at(std::max(at, left)), row_at(std::min(at + 1.0, right)));
  }
}

}  // namespace rawstretch
