// SPDX-License-Identifier: MIT
#include "png_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics_test_support.h"

namespace rawstretch {
namespace {

TEST(EncodePng, DecodesToEveryPixel) {
  const struct {
    std::size_t width, height;
  } sizes[] = {{1, 1}, {3, 2}, {1000, 1}, {1, 300}, {257, 129}};
  std::uint32_t seed = 7;
  for (const auto& s : sizes) {
    for (const bool overlay : {false, true}) {
      for (const int level : {1, 9}) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height
                                        << (overlay ? " with overlay" : "") << ", level " << level);
        const grey_picture picture = test::noise(s.width, s.height, seed++, overlay);
        const test::decoded_png png = test::decode_png(encode_png(picture, level));
        EXPECT_EQ(png.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
        EXPECT_EQ(png.width, s.width);
        EXPECT_EQ(png.height, s.height);
        EXPECT_EQ(png.colour_type, overlay ? 2 : 0);
        EXPECT_EQ(png.pixels, shown_pixels(picture));
      }
    }
  }
}

TEST(ShownPixels, GreyOrTheOverlaysColours) {
  grey_picture picture = blank_picture(4, 1);
  picture.levels = {0, 90, 128, 255};
  EXPECT_EQ(shown_pixels(picture), picture.levels);
  picture.overlay = {overlay_class::clipped_low, overlay_class::none, overlay_class::clipped_high,
                     overlay_class::none};
  EXPECT_EQ(shown_pixels(picture),
            (std::vector<std::uint8_t>{0, 95, 255, 90, 90, 90, 255, 0, 0, 255, 255, 255}));
}

TEST(EncodePng, AFlatPictureIsSmall) {
  const std::vector<std::uint8_t> png = encode_png(blank_picture(1280, 800, 77));
  EXPECT_LT(png.size(), 10000u);
}

TEST(EncodePng, AppendedAfterWhatWasThere) {
  const grey_picture picture = test::noise(5, 4, 9, false);
  std::vector<std::uint8_t> out = {1, 2};
  append_png(out, picture);
  std::vector<std::uint8_t> expected = {1, 2};
  const std::vector<std::uint8_t> png = encode_png(picture);
  expected.insert(expected.end(), png.begin(), png.end());
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace rawstretch
