// SPDX-License-Identifier: MIT
#include "iterm_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_test_support.h"
#include "png_writer.h"

namespace rawstretch {
namespace {

// Takes the escape apart again: the arguments are compared as text, and the payload is decoded
// from base64 and PNG back to pixels. A second test checks that the appending form keeps what was
// there and adds the same bytes.
TEST(ItermImage, APngOfEveryPixelWithItsSize) {
  const struct {
    std::size_t width, height;
    bool overlay;
  } rows[] = {{1, 1, false}, {5, 3, true}, {300, 200, false}, {300, 200, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message()
                 << r.width << "x" << r.height << (r.overlay ? " with overlay" : ""));
    grey_picture picture = blank_picture(r.width, r.height);
    for (std::size_t i = 0; i < picture.levels.size(); ++i) {
      // Neighbouring levels differ by 37 or 38, modulo 256, so a shifted pixel shows.
      picture.levels[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
    }
    if (r.overlay) {
      // One class for each pixel; without an overlay the vector stays as blank_picture made it.
      picture.overlay.resize(picture.levels.size());
      for (std::size_t i = 0; i < picture.overlay.size(); ++i) {
        picture.overlay[i] = static_cast<overlay_class>(i % 3);
      }
    }
    const std::string out = iterm_image(picture);
    const std::string start = "\x1b]1337;File=";
    ASSERT_EQ(out.compare(0, start.size(), start), 0);
    ASSERT_EQ(out.back(), '\a');
    // Neither the arguments nor base64 contain a colon, so the first one parts them.
    const std::size_t colon = out.find(':');
    ASSERT_NE(colon, std::string::npos);
    const std::string arguments = out.substr(start.size(), colon - start.size());
    // The 2 taken off is for the colon and the closing BEL.
    const std::vector<std::uint8_t> png =
        test::decode_base64(out.substr(colon + 1, out.size() - colon - 2));
    EXPECT_EQ(arguments, "inline=1;size=" + std::to_string(png.size()) +
                             ";width=" + std::to_string(r.width) +
                             "px;height=" + std::to_string(r.height) + "px;preserveAspectRatio=0");
    const test::decoded_png decoded = test::decode_png(png);
    EXPECT_EQ(decoded.width, r.width);
    EXPECT_EQ(decoded.height, r.height);
    // shown_pixels includes the overlay, so its colours are checked as well.
    EXPECT_EQ(decoded.pixels, shown_pixels(picture));
  }
}

TEST(ItermImage, AppendedAfterWhatWasThere) {
  const grey_picture picture = blank_picture(7, 3, 99);
  std::string out = "before";
  append_iterm_image(out, picture);
  EXPECT_EQ(out, "before" + iterm_image(picture));
}

}  // namespace
}  // namespace rawstretch
