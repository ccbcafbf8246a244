// SPDX-License-Identifier: MIT
#include "picture_fit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace rawstretch {

picture_fit fit_into(std::size_t image_width, std::size_t image_height, std::size_t area_width,
                     std::size_t area_height) {
  picture_fit fit;
  fit.image_width = image_width;
  fit.image_height = image_height;
  if (image_width == 0 || image_height == 0 || area_width == 0 || area_height == 0) return fit;
  if (image_width <= area_width && image_height <= area_height) {
    fit.factor = std::min(area_width / image_width, area_height / image_height);
    fit.width = image_width * fit.factor;
    fit.height = image_height * fit.factor;
    return fit;
  }
  const auto w = static_cast<std::uint64_t>(image_width);
  const auto h = static_cast<std::uint64_t>(image_height);
  const auto aw = static_cast<std::uint64_t>(area_width);
  const auto ah = static_cast<std::uint64_t>(area_height);
  if (aw * h <= ah * w) {  // the width limits
    fit.width = area_width;
    fit.height = static_cast<std::size_t>(std::max<std::uint64_t>(h * aw / w, 1));
  } else {
    fit.height = area_height;
    fit.width = static_cast<std::size_t>(std::max<std::uint64_t>(w * ah / h, 1));
  }
  return fit;
}

namespace {

// One axis of a reduction from `source` image pixels to `screen` pixels
// (screen <= source), in units of 1/screen of an image pixel: image pixel s
// spans `screen` units from s * screen, screen pixel i spans `source` units
// from i * source. Image pixel s gives `first` of its units to screen pixel
// `index` and the rest to index + 1 (none where it lies in one pixel).
struct axis_share {
  std::uint32_t index;
  std::uint32_t first;
};

std::vector<axis_share> axis_shares(std::size_t source, std::size_t screen) {
  std::vector<axis_share> shares(source);
  for (std::size_t s = 0; s < source; ++s) {
    const std::uint64_t start = static_cast<std::uint64_t>(s) * screen;
    const std::uint64_t index = start / source;
    const std::uint64_t boundary = (index + 1) * source;
    shares[s].index = static_cast<std::uint32_t>(index);
    shares[s].first = static_cast<std::uint32_t>(std::min<std::uint64_t>(screen, boundary - start));
  }
  return shares;
}

// sums[i] = the values of one image row weighted by their units in screen
// column i; `sums` has a spare entry past the last column, which takes the
// (zero) remainder of the last pixel.
void reduce_row(const std::uint8_t* row, const std::vector<axis_share>& shares,
                std::uint32_t screen, std::vector<std::uint64_t>& sums) {
  std::fill(sums.begin(), sums.end(), 0);
  for (std::size_t s = 0; s < shares.size(); ++s) {
    const std::uint64_t v = row[s];
    const axis_share share = shares[s];
    sums[share.index] += v * share.first;
    sums[share.index + 1] += v * (screen - share.first);
  }
}

// The rows of one reduced quantity (levels, or a 0/1 mark) being summed:
// the screen row being filled and the one after it.
struct row_sums {
  std::vector<std::uint64_t> row;
  std::vector<std::uint64_t> current;
  std::vector<std::uint64_t> next;
  explicit row_sums(std::size_t columns)
      : row(columns + 1), current(columns + 1), next(columns + 1) {}

  void add(std::uint64_t first, std::uint64_t rest) {
    for (std::size_t i = 0; i + 1 < row.size(); ++i) {
      current[i] += row[i] * first;
      next[i] += row[i] * rest;
    }
  }
  void advance() {
    current.swap(next);
    std::fill(next.begin(), next.end(), 0);
  }
};

grey_picture reduce(const grey_picture& image, const picture_fit& fit) {
  grey_picture out = blank_picture(fit.width, fit.height);
  const bool overlay = image.has_overlay();
  if (overlay) out.overlay.assign(fit.width * fit.height, overlay_class::none);
  const std::vector<axis_share> across = axis_shares(image.width, fit.width);
  const std::vector<axis_share> down = axis_shares(image.height, fit.height);
  const auto columns = static_cast<std::uint32_t>(fit.width);
  const auto rows = static_cast<std::uint64_t>(fit.height);
  // Each screen pixel's weights sum to this.
  const std::uint64_t total = static_cast<std::uint64_t>(image.width) * image.height;

  row_sums levels(fit.width);
  row_sums low(fit.width);
  row_sums high(fit.width);
  std::vector<std::uint8_t> low_marks(overlay ? image.width : 0);
  std::vector<std::uint8_t> high_marks(overlay ? image.width : 0);

  std::size_t screen_row = 0;
  const auto emit = [&]() {
    std::uint8_t* levels_out = out.levels.data() + screen_row * fit.width;
    for (std::size_t i = 0; i < fit.width; ++i) {
      levels_out[i] = static_cast<std::uint8_t>((levels.current[i] + total / 2) / total);
    }
    if (!overlay) return;
    overlay_class* marks_out = out.overlay.data() + screen_row * fit.width;
    for (std::size_t i = 0; i < fit.width; ++i) {
      marks_out[i] = low.current[i] * 2 >= total    ? overlay_class::clipped_low
                     : high.current[i] * 2 >= total ? overlay_class::clipped_high
                                                    : overlay_class::none;
    }
  };

  for (std::size_t y = 0; y < image.height; ++y) {
    const axis_share share = down[y];
    if (share.index != screen_row) {
      emit();
      levels.advance();
      if (overlay) {
        low.advance();
        high.advance();
      }
      screen_row = share.index;
    }
    const std::uint64_t first = share.first;
    const std::uint64_t rest = rows - share.first;
    reduce_row(image.levels.data() + y * image.width, across, columns, levels.row);
    levels.add(first, rest);
    if (overlay) {
      const overlay_class* marks = image.overlay.data() + y * image.width;
      for (std::size_t x = 0; x < image.width; ++x) {
        low_marks[x] = marks[x] == overlay_class::clipped_low ? 1 : 0;
        high_marks[x] = marks[x] == overlay_class::clipped_high ? 1 : 0;
      }
      reduce_row(low_marks.data(), across, columns, low.row);
      reduce_row(high_marks.data(), across, columns, high.row);
      low.add(first, rest);
      high.add(first, rest);
    }
  }
  emit();
  return out;
}

template <typename T>
void enlarge_plane(const std::vector<T>& in, std::size_t width, std::size_t height,
                   std::size_t factor, std::vector<T>& out) {
  const std::size_t out_width = width * factor;
  out.resize(out_width * height * factor);
  for (std::size_t y = 0; y < height; ++y) {
    T* first_row = out.data() + y * factor * out_width;
    const T* row = in.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      std::fill_n(first_row + x * factor, factor, row[x]);
    }
    for (std::size_t k = 1; k < factor; ++k) {
      std::memcpy(first_row + k * out_width, first_row, out_width * sizeof(T));
    }
  }
}

}  // namespace

grey_picture fit_picture(const grey_picture& image, std::size_t area_width,
                         std::size_t area_height) {
  const picture_fit fit = fit_into(image.width, image.height, area_width, area_height);
  if (fit.width == 0) return grey_picture{};
  if (fit.factor == 0) return reduce(image, fit);
  grey_picture out;
  out.width = fit.width;
  out.height = fit.height;
  enlarge_plane(image.levels, image.width, image.height, fit.factor, out.levels);
  if (image.has_overlay()) {
    enlarge_plane(image.overlay, image.width, image.height, fit.factor, out.overlay);
  }
  return out;
}

picture_point image_point(const picture_fit& fit, std::size_t x, std::size_t y) {
  // The centre of screen pixel x lies at (2x + 1) / 2W of the picture's width.
  const auto along = [](std::size_t at, std::size_t image, std::size_t screen) {
    if (screen == 0) return std::size_t{0};
    const std::uint64_t p = (2 * static_cast<std::uint64_t>(at) + 1) * image / (2 * screen);
    return static_cast<std::size_t>(std::min<std::uint64_t>(p, image - 1));
  };
  return {along(x, fit.image_width, fit.width), along(y, fit.image_height, fit.height)};
}

picture_rect actual_pixels_rect(std::size_t image_width, std::size_t image_height,
                                std::size_t area_width, std::size_t area_height,
                                picture_point centre) {
  const auto span = [](std::size_t image, std::size_t area, std::size_t at, std::size_t& start,
                       std::size_t& length) {
    length = std::min(image, area);
    if (length == 0) {
      start = 0;
      return;
    }
    at = std::min(at, image - 1);
    start = std::min(at - std::min(at, length / 2), image - length);
  };
  picture_rect rect;
  span(image_width, area_width, centre.x, rect.left, rect.width);
  span(image_height, area_height, centre.y, rect.top, rect.height);
  return rect;
}

grey_picture crop_picture(const grey_picture& image, const picture_rect& rect) {
  grey_picture out = blank_picture(rect.width, rect.height);
  if (image.has_overlay()) out.overlay.resize(rect.width * rect.height);
  for (std::size_t y = 0; y < rect.height; ++y) {
    const std::size_t from = (rect.top + y) * image.width + rect.left;
    std::copy_n(image.levels.begin() + static_cast<std::ptrdiff_t>(from), rect.width,
                out.levels.begin() + static_cast<std::ptrdiff_t>(y * rect.width));
    if (image.has_overlay()) {
      std::copy_n(image.overlay.begin() + static_cast<std::ptrdiff_t>(from), rect.width,
                  out.overlay.begin() + static_cast<std::ptrdiff_t>(y * rect.width));
    }
  }
  return out;
}

}  // namespace rawstretch
