// SPDX-License-Identifier: MIT
#include "sixel_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "graphics_test_support.h"

namespace rawstretch {
namespace {

// Tests the sixel encoder at two depths: small pictures against their exact bytes, and random ones
// by decoding the image and checking the register and colour of each pixel. The random pictures
// come from this function, seeded so that a failure repeats; levels are drawn before marks, so a
// seed gives the same levels with or without an overlay. expected_percent works out the colours by
// search rather than with the encoder's formulas, so that a rounding mistake there cannot hide in
// the expectation.
grey_picture noise(std::size_t width, std::size_t height, std::uint32_t seed, bool overlay) {
  std::mt19937 engine(seed);
  grey_picture p = blank_picture(width, height);
  for (auto& level : p.levels) level = static_cast<std::uint8_t>(engine() & 0xff);
  if (overlay) {
    p.overlay.resize(p.levels.size());
    // About one pixel in four is marked, as class 1 (low) or 2 (high) with equal chance; the rest
    // stay 0, none.
    for (auto& mark : p.overlay)
      mark = static_cast<overlay_class>(engine() % 4 == 0 ? 1 + engine() % 2 : 0);
  }
  return p;
}

// The percent a level shows with `greys` evenly spaced greys, worked out
// by search: the grey k whose level k * 255 / (greys - 1) is nearest
// (halves to the lighter), then k's percent rounded to the nearest.
int expected_percent(int level, int greys) {
  int best = 0;
  for (int k = 1; k < greys; ++k) {
    // Both sides are scaled by greys - 1 to stay in whole numbers. Level 128 with 4 greys: 3 * 128
    // = 384 lies 129 from 255 and 126 from 510, so k = 2, whose 66.7 percent then becomes 67.
    const int distance = std::abs(k * 255 - level * (greys - 1));
    const int best_distance = std::abs(best * 255 - level * (greys - 1));
    if (distance <= best_distance) best = k;
  }
  int percent = 0;  // nearest to best * 100 / (greys - 1)
  for (int p = 1; p <= 100; ++p) {
    // None of the register counts tested below leads to a half percent, so the strict comparison
    // has no tie to settle.
    if (std::abs(p * (greys - 1) - best * 100) < std::abs(percent * (greys - 1) - best * 100)) {
      percent = p;
    }
  }
  return percent;
}

TEST(SixelImage, ExactBytesOfSmallPictures) {
  // One pixel each of registers 0 and 100: on equal counts the ground is the lower register, so 0
  // is painted over both columns and 100 drawn over the second.
  grey_picture two = blank_picture(2, 1);
  two.levels = {0, 255};
  // Each band is first painted whole in the register most of its columns
  // have (its ground), the others drawn over it.
  EXPECT_EQ(sixel_image(two), "\x1bP0;1;0q\"1;1;2;1#0;2;0;0;0#100;2;100;100;100#0@@$#100?@\x1b\\");
  grey_picture specks = blank_picture(70, 6, 0);
  // One pixel in row 2 sets bit 2, '?' + 4 = 'C'; the full column 66 sets all six, '~'. Between
  // them lie columns 4 to 65, hence the gap !62?. Both stretches of the ground take register 0 and
  // merge into one !70~.
  specks.levels[2 * 70 + 3] = 255;
  for (std::size_t row = 0; row < 6; ++row) specks.levels[row * 70 + 66] = 255;
  EXPECT_EQ(sixel_image(specks),
            "\x1bP0;1;0q\"1;1;70;6#0;2;0;0;0#100;2;100;100;100#0!70~$#100???C!62?~\x1b\\");
  // A run of ten: a repeat; seven rows: a second band with the seventh.
  EXPECT_EQ(sixel_image(blank_picture(10, 7, 0)),
            "\x1bP0;1;0q\"1;1;10;7#0;2;0;0;0#0!10~-#0!10@\x1b\\");
  // Three sixels are written out, since !3@ would be no shorter.
  EXPECT_EQ(sixel_image(blank_picture(3, 1, 0)), "\x1bP0;1;0q\"1;1;3;1#0;2;0;0;0#0@@@\x1b\\");
  EXPECT_EQ(sixel_image(blank_picture(1000, 1, 255)),
            "\x1bP0;1;0q\"1;1;1000;1#100;2;100;100;100#100!1000@\x1b\\");
}

TEST(SixelImage, EveryPixelShowsItsGreyWithinTheRegisters) {
  const int register_counts[] = {2, 3, 4, 16, 102, 103, 256, 1024};
  // Heights 7 and 13 end in a band of one row and 100 in one of four; width 64 fills one stretch
  // of ground exactly, 300 needs five.
  const struct { std::size_t width, height; } sizes[] = {{1, 1}, {5, 7}, {64, 13}, {300, 100}};
  std::uint32_t seed = 11;
  for (const int registers : register_counts) {
    for (const auto& s : sizes) {
      for (const bool overlay : {false, true}) {
        SCOPED_TRACE(testing::Message() << registers << " registers, " << s.width << "x" << s.height
                                        << (overlay ? " with overlay" : ""));
        const grey_picture picture = noise(s.width, s.height, seed++, overlay);
        const test::decoded_sixel six = test::decode_sixel(sixel_image(picture, {registers}));
        EXPECT_EQ(six.parameters, (std::vector<int>{0, 1, 0}));
        EXPECT_EQ(six.raster,
                  (std::vector<int>{1, 1, static_cast<int>(s.width), static_cast<int>(s.height)}));
        EXPECT_EQ(six.commands_before_raster, 0);
        EXPECT_EQ(six.drawn_beyond, 0u);
        EXPECT_LE(six.colours.size(), static_cast<std::size_t>(registers));
        // Fatal, because the loop below indexes the decoded registers by the picture's pixels.
        ASSERT_EQ(six.registers.size(), picture.levels.size());
        // With 2 or 3 registers the overlay gets no colours, and marked pixels are expected in the
        // grey of their level.
        const bool colours = overlay && registers >= 4;
        const int greys = std::min(101, registers - (colours ? 2 : 0));
        std::set<int> used;
        for (std::size_t i = 0; i < picture.levels.size(); ++i) {
          const int reg = six.registers[i];
          ASSERT_GE(reg, 0) << "pixel " << i << " not drawn";
          ASSERT_LT(reg, registers) << "pixel " << i;
          used.insert(reg);
          const overlay_class mark = overlay ? picture.overlay[i] : overlay_class::none;
          std::vector<int> expected;
          if (colours && mark == overlay_class::clipped_low) {
            expected = {0, 37, 100};  // (0, 95, 255)
          } else if (colours && mark == overlay_class::clipped_high) {
            expected = {100, 0, 0};
          } else {
            const int p = expected_percent(picture.levels[i], greys);
            expected = {p, p, p};
          }
          ASSERT_EQ(six.colours.at(reg), expected) << "pixel " << i;
        }
        // Each register seen was found among the colours above, so equal counts mean that no
        // colour is defined without a pixel showing it.
        EXPECT_EQ(used.size(), six.colours.size()) << "only the registers used are defined";
      }
    }
  }
}

TEST(SixelImage, AllLevelsGiveAll101Percents) {
  grey_picture ramp = blank_picture(256, 1);
  for (int level = 0; level < 256; ++level)
    ramp.levels[static_cast<std::size_t>(level)] = static_cast<std::uint8_t>(level);
  const test::decoded_sixel six = test::decode_sixel(sixel_image(ramp, {256}));
  std::set<int> percents;
  for (int level = 0; level < 256; ++level) {
    const int p = six.colours.at(six.registers[static_cast<std::size_t>(level)])[0];
    EXPECT_EQ(p, sixel_percent(static_cast<std::uint8_t>(level)));
    // Half a percent is 127.5 on this scale of 255 to the percent, so a nearest percent cannot be
    // further off than the bound.
    EXPECT_LE(std::abs(p * 255 - level * 100), 128) << "nearest percent of " << level;
    percents.insert(p);
  }
  EXPECT_EQ(percents.size(), 101u);
}

TEST(SixelGreyCount, RegistersLeftForGreys) {
  // 103 registers less 2 just reach the cap of 101, and 102 fall one short; 4 is the fewest that
  // spares two for the overlay, and counts below 2 are taken as 2.
  const struct {
    int registers;
    bool overlay;
    int greys;
  } rows[] =
      {
          {1024, false, 101}, {1024, true, 101}, {103, true, 101}, {102, true, 100},
          {101, false, 101},  {16, false, 16},   {16, true, 14},   {4, true, 2},
          {3, true, 3},  // too few for the overlay's colours: drawn in grey
          {2, false, 2},      {0, false, 2},     {-5, true, 2},
      };
  for (const auto& r : rows) {
    EXPECT_EQ(sixel_grey_count(r.registers, r.overlay), r.greys)
        << r.registers << (r.overlay ? " with overlay" : "");
  }
}

TEST(SixelImage, AppendedAfterWhatWasThere) {
  const grey_picture picture = noise(9, 8, 5, true);
  std::string out = "before";
  append_sixel_image(out, picture, {16});
  // The second call reuses the thread's working memory left by the first, so equal bytes also show
  // that nothing carries over.
  EXPECT_EQ(out, "before" + sixel_image(picture, {16}));
}

}  // namespace
}  // namespace rawstretch
