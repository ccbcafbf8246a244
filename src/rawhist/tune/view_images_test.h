// SPDX-License-Identifier: MIT
// Small images and their cell histograms, for the tests of the --tune view
// and its layout.
#ifndef RAWSTRETCH_VIEW_IMAGES_TEST_H
#define RAWSTRETCH_VIEW_IMAGES_TEST_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "cell_histograms.h"
#include "histogram.h"

namespace rawstretch {

// 16 x 8 pixels: the left half levels 100, the right half 120 (a flat,
// dim image, like the sample).
struct halves {
  std::vector<std::uint8_t> image;
  level_counts counts;
  cell_histograms cells{16, 8, 80, 40};
  halves() {
    for (int y = 0; y < 8; ++y) {
      image.insert(image.end(), 8, 100);
      image.insert(image.end(), 8, 120);
    }
    count_levels(image.data(), image.size(), counts);
    cells.add(image.data(), image.size());
  }
};

// An image of lines of `line_length` pixels of the given levels, row by
// row, its picture made for a screen of `width` x 40 cells.
struct image_of {
  std::vector<std::uint8_t> image;
  level_counts counts;
  cell_histograms cells;
  image_of(std::size_t line_length, std::vector<std::uint8_t> levels, int width = 80)
      : image(std::move(levels)), cells(line_length, image.size() / line_length, width, 40) {
    count_levels(image.data(), image.size(), counts);
    cells.add(image.data(), image.size());
  }
};

}  // namespace rawstretch

#endif
