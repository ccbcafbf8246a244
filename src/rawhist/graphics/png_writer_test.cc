// SPDX-License-Identifier: MIT
#include "png_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphics_test_support.h"

namespace rawstretch {
namespace {

// Tests encode_png by decoding its output with test::decode_png and comparing the pixels with the
// picture's, and, where size or layout matters, by comparing byte counts, row filters or whole
// outputs. shown_pixels is the yardstick for pictures with an overlay, so a test of its own pins
// it to literal bytes. marked_picture and levels_shown build pictures on either side of the 256
// colours a palette holds; picture_by builds ones whose best row filter is known beforehand.
// Pictures come from fixed seeds or formulas, and no state passes between tests.
TEST(EncodePng, DecodesToEveryPixel) {
  // A picture one pixel wide has no left neighbours and one of a single row has nothing above: the
  // edges where row filters lack a reference.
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
        // The chunk list is compared whole, so the order and a single IDAT are required too, and
        // PLTE may appear with colour type 3 alone.
        EXPECT_EQ(png.chunks, png.colour_type == 3
                                  ? (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"})
                                  : (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
        EXPECT_EQ(png.width, s.width);
        EXPECT_EQ(png.height, s.height);
        // With marks: a palette, or RGB where the noise shows every grey
        // unmarked (AnOverlayAsAPaletteWhereItsColoursFit tells which).
        EXPECT_EQ(png.colour_type == 0, !overlay);
        EXPECT_EQ(png.pixels, shown_pixels(picture));
      }
    }
  }
}

// A picture with an overlay: `unmarked` pixels of the levels from 0 that
// `shown` says (one each), then `low` and `high` marked pixels.
grey_picture marked_picture(const std::vector<bool>& shown, std::size_t low, std::size_t high) {
  // One row, as wide as the pixels pushed: the four levels of `few` with 3 low and 2 high marks
  // make 9 x 1. Both vectors grow together, so each level keeps its mark; with no marked pixels
  // the overlay is still there, filled with none.
  grey_picture picture;
  for (std::size_t level = 0; level < shown.size(); ++level) {
    if (!shown[level]) continue;
    picture.levels.push_back(static_cast<std::uint8_t>(level));
    picture.overlay.push_back(overlay_class::none);
  }
  // The marked pixels' own levels are any: here the ones beside each end.
  for (std::size_t i = 0; i < low; ++i) {
    picture.levels.push_back(static_cast<std::uint8_t>(i));
    picture.overlay.push_back(overlay_class::clipped_low);
  }
  for (std::size_t i = 0; i < high; ++i) {
    picture.levels.push_back(static_cast<std::uint8_t>(255 - i));
    picture.overlay.push_back(overlay_class::clipped_high);
  }
  picture.width = picture.levels.size();
  picture.height = 1;
  return picture;
}

std::vector<bool> levels_shown(std::initializer_list<int> free) {
  std::vector<bool> shown(256, true);
  for (const int level : free) shown[static_cast<std::size_t>(level)] = false;
  return shown;
}

TEST(EncodePng, AnOverlayAsAPaletteWhereItsColoursFit) {
  std::vector<bool> few(256, false);
  few[0] = few[3] = few[128] = few[255] = true;
  // A palette needs an entry for each unmarked grey and one for each kind of mark present, 256 at
  // most. Both marks with one grey free make 255 + 2 = 257, so RGB (2); with two free, 254 + 2 =
  // 256 still fits (3). With 0 and 255 free, the marked pixels' own levels are 0, 1 and 255:
  // counting those hidden levels as greys would give 258 and the wrong type.
  const struct {
    const char* name;
    std::vector<bool> shown;  // the levels unmarked pixels show
    std::size_t low, high;    // marked pixels
    int colour_type;
  } cases[] = {
      {"a few greys, both marks", few, 3, 2, 3},
      {"no mark", few, 0, 0, 3},
      {"every grey, both marks", levels_shown({}), 2, 2, 2},
      {"every grey, low marks", levels_shown({}), 3, 0, 2},
      {"one grey free, low marks", levels_shown({77}), 3, 0, 3},
      {"one grey free, high marks", levels_shown({0}), 0, 3, 3},
      {"one grey free, both marks", levels_shown({255}), 1, 1, 2},
      {"two greys free, both marks", levels_shown({0, 255}), 2, 1, 3},
      {"the two free greys together", levels_shown({200, 201}), 1, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const grey_picture picture = marked_picture(c.shown, c.low, c.high);
    const test::decoded_png png = test::decode_png(encode_png(picture));
    EXPECT_EQ(png.colour_type, c.colour_type);
    EXPECT_EQ(png.pixels, shown_pixels(picture));
  }
}

TEST(EncodePng, AnOverlaysPaletteCostsAboutTheGreyPictures) {
  // A smooth picture with noise, its darkest and brightest parts marked.
  grey_picture picture = test::noise(640, 400, 5, false);
  picture.overlay.resize(picture.levels.size());
  for (std::size_t i = 0; i < picture.levels.size(); ++i) {
    const std::size_t x = i % picture.width;
    // The ramp reaches 639 * 200 / 640 = 199 and the noise adds at most 15, so the sum fits a
    // byte. The unmarked columns, 40 to 600, show levels within 12 to 202, which leaves palette
    // room for both marks.
    picture.levels[i] = static_cast<std::uint8_t>(x * 200 / picture.width + picture.levels[i] % 16);
    picture.overlay[i] = x < 40    ? overlay_class::clipped_low
                         : x > 600 ? overlay_class::clipped_high
                                   : overlay_class::none;
  }
  // Copied once the ramp is in, so that the two encodings differ by the overlay alone.
  grey_picture grey = picture;
  grey.overlay.clear();
  const std::size_t with = encode_png(picture).size();
  const std::size_t without = encode_png(grey).size();
  EXPECT_LT(with, without + without / 10) << "the overlay's PNG against the grey one's";
}

// A grey picture of width x height whose level at (x, y) is f(x, y).
template <typename F>
grey_picture picture_by(std::size_t width, std::size_t height, F f) {
  grey_picture picture = blank_picture(width, height);
  for (std::size_t y = 0; y < height; ++y) {
    // Row by row from the left: f is also given the picture so far, in which the pixels before and
    // above are already final.
    for (std::size_t x = 0; x < width; ++x) picture.levels[y * width + x] = f(x, y, picture);
  }
  return picture;
}

TEST(EncodePng, EveryRowWithTheFilterThatLeavesTheFewestBits) {
  const std::vector<std::uint8_t> random = test::noise_bytes(4096, 3);
  const auto at = [&](std::size_t i) { return random[i % random.size()]; };
  const struct {
    const char* name;
    grey_picture picture;
    int filter;
  } cases[] = {
      // Two levels at random: one bit a byte as they are, more as differences.
      {"two levels",
       picture_by(64, 40,
                  [&](std::size_t x, std::size_t y, const grey_picture&) {
                    // Differences from the pixel before would take three values, 0, 190 and 66 (10
                    // - 200 modulo 256), against two here.
                    return static_cast<std::uint8_t>((at(y * 64 + x) & 1) != 0 ? 200 : 10);
                  }),
       0},
      {"each row one level",
       picture_by(64, 40, [&](std::size_t, std::size_t y, const grey_picture&) { return at(y); }),
       1},
      {"each column one level",
       picture_by(64, 40, [&](std::size_t x, std::size_t, const grey_picture&) { return at(x); }),
       2},
      // Each pixel inside 3 above the mean of the one before and the one above.
      {"the mean plus 3",
       picture_by(64, 40,
                  [&](std::size_t x, std::size_t y, const grey_picture& p) {
                    if (x == 0 || y == 0) return at(y * 64 + x);
                    const unsigned mean =
                        (unsigned{p.levels[y * 64 + x - 1]} + p.levels[(y - 1) * 64 + x]) / 2;
                    // The sum may pass 255 and wrap without harm: PNG filters subtract modulo 256,
                    // so a mean of 254 gives level 1 and still the difference 3.
                    return static_cast<std::uint8_t>(mean + 3);
                  }),
       3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::decoded_png png = test::decode_png(encode_png(c.picture));
    // Row 0 counts too: with nothing above it, filter 2 leaves the bytes as filter 0 does, yet the
    // column case requires 2 there as well.
    EXPECT_EQ(png.filters, std::vector<int>(c.picture.height, c.filter));
    EXPECT_EQ(png.pixels, c.picture.levels);
  }
}

TEST(ShownPixels, GreyOrTheOverlaysColours) {
  grey_picture picture = blank_picture(4, 1);
  picture.levels = {0, 90, 128, 255};
  EXPECT_EQ(shown_pixels(picture), picture.levels);
  // The same levels, now three bytes a pixel: a marked pixel loses its level to the mark's colour,
  // an unmarked one repeats it.
  picture.overlay = {overlay_class::clipped_low, overlay_class::none, overlay_class::clipped_high,
                     overlay_class::none};
  EXPECT_EQ(shown_pixels(picture),
            (std::vector<std::uint8_t>{0, 95, 255, 90, 90, 90, 255, 0, 0, 255, 255, 255}));
}

TEST(EncodePng, AFlatPictureIsSmall) {
  // These are 1,024,000 pixels, so the bound asks for more than a hundred to one; deflate's
  // ceiling of about 1032 to one would come near 1000 bytes.
  const std::vector<std::uint8_t> png = encode_png(blank_picture(1280, 800, 77));
  EXPECT_LT(png.size(), 10000u);
}

TEST(EncodePng, AppendedAfterWhatWasThere) {
  const grey_picture picture = test::noise(5, 4, 9, false);
  // These bytes stand for the caller's earlier output: append_png must keep them and add exactly
  // what encode_png gives.
  std::vector<std::uint8_t> out = {1, 2};
  append_png(out, picture);
  std::vector<std::uint8_t> expected = {1, 2};
  const std::vector<std::uint8_t> png = encode_png(picture);
  expected.insert(expected.end(), png.begin(), png.end());
  EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace rawstretch
