// SPDX-License-Identifier: MIT
#include "coarse_picture.h"

#include <gtest/gtest.h>

namespace rawstretch {
namespace {

// A picture whose every pixel differs from its neighbours: level
// x + 16 y, and with `overlay` a mark on every third pixel.
grey_picture ramp(std::size_t width, std::size_t height, bool overlay) {
  grey_picture p = blank_picture(width, height);
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      p.levels[y * width + x] = static_cast<std::uint8_t>(x + 16 * y);
    }
  }
  if (overlay) {
    p.overlay.assign(width * height, overlay_class::none);
    for (std::size_t i = 0; i < p.overlay.size(); i += 3) p.overlay[i] = overlay_class::clipped_high;
  }
  return p;
}

TEST(CoarsePicture, EachPixelTakesItsBlocksTopLeftAtTheSameSize) {
  struct shape {
    std::size_t width, height, block;
    bool overlay;
  };
  // Whole blocks, edges cut short on either side, a picture smaller than a
  // block, blocks of one pixel (the picture itself).
  const shape shapes[] = {{8, 8, 4, false}, {11, 7, 4, true}, {3, 2, 4, true},
                          {5, 9, 2, false}, {6, 5, 1, true}};
  for (const shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << " in " << s.block);
    const grey_picture in = ramp(s.width, s.height, s.overlay);
    grey_picture out = ramp(20, 20, !s.overlay);  // memory of another picture, reused
    make_coarse_picture(in, s.block, out);
    ASSERT_EQ(out.width, s.width);
    ASSERT_EQ(out.height, s.height);
    ASSERT_EQ(out.levels.size(), s.width * s.height);
    ASSERT_EQ(out.has_overlay(), s.overlay);
    for (std::size_t y = 0; y < s.height; ++y) {
      for (std::size_t x = 0; x < s.width; ++x) {
        const std::size_t from = (y / s.block * s.block) * s.width + x / s.block * s.block;
        ASSERT_EQ(out.levels[y * s.width + x], in.levels[from]) << x << "," << y;
        if (s.overlay) {
          ASSERT_EQ(out.overlay[y * s.width + x], in.overlay[from]) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace rawstretch
