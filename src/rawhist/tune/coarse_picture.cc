// SPDX-License-Identifier: MIT
#include "coarse_picture.h"

#include <algorithm>

namespace rawstretch {

namespace {

// One plane (levels or overlay) in blocks.
template <typename T>
void coarse_plane(const std::vector<T>& in, std::size_t width, std::size_t height,
                  std::size_t block, std::vector<T>& out) {
  out.resize(width * height);
  // A block of 0 would never advance this loop, hence the header's `block` >= 1.
  for (std::size_t top = 0; top < height; top += block) {
    const T* from = in.data() + top * width;
    T* row = out.data() + top * width;
    for (std::size_t left = 0; left < width; left += block) {
      // Cut at the right edge: 11 pixels wide in blocks of 4, the last fill covers columns 8 to
      // 10.
      std::fill(row + left, row + std::min(left + block, width), from[left]);
    }
    const std::size_t rows = std::min(block, height - top);
    // The block's first row is already complete, so the rows below are copies of it: with 7 rows
    // in blocks of 4, the second band copies twice.
    for (std::size_t r = 1; r < rows; ++r) std::copy(row, row + width, row + r * width);
  }
}

}  // namespace

void make_coarse_picture(const grey_picture& picture, std::size_t block, grey_picture& out) {
  out.width = picture.width;
  out.height = picture.height;
  coarse_plane(picture.levels, picture.width, picture.height, block, out.levels);
  if (picture.has_overlay()) {
    coarse_plane(picture.overlay, picture.width, picture.height, block, out.overlay);
  } else {
    // `out` is reused and could still hold an earlier picture's marks.
    out.overlay.clear();
  }
}

}  // namespace rawstretch
