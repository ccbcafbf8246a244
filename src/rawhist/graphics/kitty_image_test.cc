// SPDX-License-Identifier: MIT
#include "kitty_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_test_support.h"
#include "png_writer.h"

namespace rawstretch {
namespace {

// Checks the escape sequences that carry a picture to a terminal by parsing them back. Noise
// pictures go through kitty_image, test::kitty_commands splits the output into keys and payloads,
// and the joined payload is decoded and compared with the colours the picture shows. For the raw
// payloads rgb_of builds that expectation from shown_colour, three bytes a pixel, while png is
// held against shown_pixels. The remaining tests cover deletion, an id of zero and appending to
// existing text.
std::vector<std::uint8_t> rgb_of(const grey_picture& picture) {
  std::vector<std::uint8_t> rgb;
  for (std::size_t i = 0; i < picture.levels.size(); ++i) {
    const rgb_colour c = shown_colour(
        picture.levels[i], picture.has_overlay() ? picture.overlay[i] : overlay_class::none);
    rgb.insert(rgb.end(), {c.red, c.green, c.blue});
  }
  return rgb;
}

TEST(KittyImage, EveryPayloadDecodesToEveryPixelInChunksOf4096) {
  const struct {
    kitty_payload payload;
    const char* format;
    bool deflated;
  } payloads[] = {
      {kitty_payload::png, "100", false},
      {kitty_payload::rgb, "24", false},
      {kitty_payload::rgb_deflated, "24", true},
  };
  // One chunk, one just over, many.
  const struct { std::size_t width, height; } sizes[] = {{1, 1}, {3, 2}, {100, 31}, {640, 400}};
  std::uint32_t seed = 3;
  for (const auto& p : payloads) {
    for (const auto& s : sizes) {
      for (const bool overlay : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << "f=" << p.format << (p.deflated ? " o=z " : " ") << s.width << "x"
                     << s.height << (overlay ? " with overlay" : ""));
        const grey_picture picture = test::noise(s.width, s.height, seed++, overlay);
        const std::string out = kitty_image(picture, {7, 3, p.payload});
        const std::vector<test::kitty_command> commands = test::kitty_commands(out);
        // Stops here on empty output, since commands[0] is read further down.
        ASSERT_FALSE(commands.empty());
        std::string text;
        for (std::size_t c = 0; c < commands.size(); ++c) {
          const auto& keys = commands[c].keys;
          EXPECT_LE(commands[c].payload.size(), 4096u);
          // Only the last chunk may be short: raw rgb of 100 x 31 is 9300 bytes, 12400 base64
          // characters, so three full chunks and one of 112.
          if (c + 1 < commands.size()) {
            EXPECT_EQ(commands[c].payload.size(), 4096u);
          }
          // A full chunk can still be the last: raw rgb of 640 x 400 makes 1024000 characters,
          // exactly 250 chunks, and the 250th must say 0.
          EXPECT_EQ(keys.at("m"), c + 1 < commands.size() ? "1" : "0");
          if (c > 0) {
            EXPECT_EQ(keys.size(), 1u) << "later chunks carry m alone";
          }
          text += commands[c].payload;
        }
        const auto& keys = commands[0].keys;
        EXPECT_EQ(keys.at("a"), "T");
        EXPECT_EQ(keys.at("q"), "2");
        EXPECT_EQ(keys.at("C"), "1");
        EXPECT_EQ(keys.at("i"), "7");
        EXPECT_EQ(keys.at("p"), "3");
        EXPECT_EQ(keys.at("f"), p.format);
        EXPECT_EQ(keys.count("o"), p.deflated ? 1u : 0u);
        const std::vector<std::uint8_t> data = test::decode_base64(text);
        if (p.payload == kitty_payload::png) {
          // A png holds its own size, so it is checked after decoding instead of in the keys.
          EXPECT_EQ(keys.count("s"), 0u);
          const test::decoded_png png = test::decode_png(data);
          EXPECT_EQ(png.width, s.width);
          EXPECT_EQ(png.height, s.height);
          EXPECT_EQ(png.pixels, shown_pixels(picture));
        } else {
          EXPECT_EQ(keys.at("s"), std::to_string(s.width));
          EXPECT_EQ(keys.at("v"), std::to_string(s.height));
          // Compares inflated bytes, so the test does not depend on how well the data was
          // compressed.
          EXPECT_EQ(p.deflated ? test::inflate(data) : data, rgb_of(picture));
        }
      }
    }
  }
}

TEST(KittyImage, DeleteFreesTheImageQuietly) {
  EXPECT_EQ(kitty_delete(42), "\x1b_Ga=d,d=I,q=2,i=42\x1b\\");
  // The largest 32-bit id, which would come out as -1 if formatted as a signed int.
  const auto commands = test::kitty_commands(kitty_delete(4294967295u));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].keys.at("i"), "4294967295");
}

TEST(KittyImage, WithoutAnIdNoneIsSent) {
  // Id 0 stands for no id; the placement 5 given with it must be dropped too.
  const auto commands = test::kitty_commands(kitty_image(test::noise(3, 2, 9, false), {0, 5, {}}));
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].keys.count("i"), 0u);
  EXPECT_EQ(commands[0].keys.count("p"), 0u);
  EXPECT_EQ(commands[0].keys.at("a"), "T");
}

TEST(KittyImage, AppendedAfterWhatWasThere) {
  const grey_picture picture = test::noise(40, 30, 5, true);
  for (const kitty_payload payload :
       {kitty_payload::png, kitty_payload::rgb, kitty_payload::rgb_deflated}) {
    std::string out = "before";
    append_kitty_image(out, picture, {2, 1, payload});
    EXPECT_EQ(out, "before" + kitty_image(picture, {2, 1, payload}));
  }
}

}  // namespace
}  // namespace rawstretch
