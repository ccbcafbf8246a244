// SPDX-License-Identifier: MIT
#include "region_counts.h"

#include <gtest/gtest.h>

#include <vector>

#include "failure.h"
#include "graphics_test_support.h"
#include "scratch_file_test_support.h"

namespace rawstretch {
namespace {

// The counts of the rectangle, from the bytes as the file holds them.
level_counts reference(const std::vector<std::uint8_t>& image, std::size_t width,
                       const picture_rect& r) {
  level_counts counts;
  for (std::size_t i = 0; i < image.size(); ++i) {
    const std::size_t x = i % width;
    const std::size_t y = i / width;
    if (x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height) {
      ++counts.count[image[i]];
    }
  }
  return counts;
}

TEST(CountRegion, TheRectanglesBytesHeldOrReadAgain) {
  const std::size_t w = 53;
  const std::size_t h = 41;
  const std::vector<std::uint8_t> image = test::noise_bytes(w * h, 3);
  const scratch_file file(image);
  input_file in(file.name());
  // Read again a few rows at a time (a block of 2 rows and a bit).
  const held_image again(in, 0, w, h, 2 * w + 5);
  grey_picture p = blank_picture(w, h);
  p.levels = image;
  const held_image whole(p);
  const picture_rect rects[] = {
      {0, 0, w, h},     // all of it
      {10, 7, 1, 1},    // one pixel
      {52, 40, 1, 1},   // the last
      {0, 20, w, 1},    // one row
      {17, 0, 3, h},    // a strip of columns, every block
      {31, 11, 22, 9},  // up to the right edge
  };
  for (const picture_rect& r : rects) {
    SCOPED_TRACE(testing::Message() << r.left << "," << r.top << " " << r.width << "x" << r.height);
    const level_counts expected = reference(image, w, r);
    const level_counts from_file = count_region(again, r);
    const level_counts held = count_region(whole, r);
    for (int v = 0; v < 256; ++v) {
      ASSERT_EQ(from_file.count[v], expected.count[v]) << v;
      ASSERT_EQ(held.count[v], expected.count[v]) << v;
    }
    EXPECT_EQ(from_file.total(), std::uint64_t{r.width} * r.height);
  }
}

TEST(CountRegion, AFileCutShortIsAFailure) {
  const std::size_t w = 16;
  const std::size_t h = 16;
  const scratch_file file(test::noise_bytes(w * h, 4));
  input_file in(file.name());
  const held_image again(in, 0, w, h, w);
  file.cut_to(w * 8);
  EXPECT_NO_THROW((void)count_region(again, {0, 0, w, 8}));
  EXPECT_THROW((void)count_region(again, {0, 4, w, 8}), failure);
}

}  // namespace
}  // namespace rawstretch
