// SPDX-License-Identifier: MIT
#include "pointer_readout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "graphics_test_support.h"
#include "scratch_file_test_support.h"

namespace rawstretch {
namespace {

// Checks the readout against an independent reckoning. held_of puts known bytes into a held image,
// make_tune_picture draws it, and read_under's answer for a box is compared with by_definition,
// which tries image pixels against the box's screen pixels one by one through shows_in and so
// shares no rounding with the code under test. The other tests cover a zoomed picture, boxes at
// and past its edges, an image read again from a file, and the wording of the status fields.
held_image held_of(const std::vector<std::uint8_t>& image, std::size_t w, std::size_t h) {
  grey_picture p = blank_picture(w, h);
  p.levels = image;
  return held_image(p);
}

// Whether image pixel p (along one side of `image` pixels) shows, wholly or
// in part, in screen pixel i of a picture `shown` pixels long that fits it:
// their spans overlap, p..p+1 and i * image / shown..(i + 1) * image / shown,
// compared in whole numbers.
bool shows_in(std::size_t p, std::size_t i, std::size_t image, std::size_t shown) {
  // Both comparisons are strict, so spans that merely touch do not count. With 97 pixels on 40,
  // image pixel 19 shows in screen pixel 8, as 760 < 873 and 800 > 776; image pixel 18 does not,
  // as its end, 760, is short of 776.
  return p * shown < (i + 1) * image && (p + 1) * shown > i * image;
}

// The levels start the wrong way round, 255 and 0, so the first pixel found replaces both.
struct expected_readout {
  picture_rect block;
  level_range levels{255, 0};
};

// The image pixels that the box's screen pixels show, pixel by pixel, and
// their lowest and highest level.
expected_readout by_definition(const std::vector<std::uint8_t>& image, std::size_t w, std::size_t h,
                               const picture_fit& fit, const screen_box& box) {
  expected_readout e;
  // The near edges start at the far side and the far edges at 0, so the first pixel shown sets all
  // four. right and bottom are one past the last pixel.
  std::size_t left = w, top = h, right = 0, bottom = 0;
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      bool shown = false;
      // The box is cut to the picture here as well: negative edges start at 0 and the far ends
      // stop at the fitted size. One screen pixel that shows the image pixel is enough, so both
      // loops stop at the first.
      for (auto i = static_cast<std::size_t>(std::max<std::int64_t>(box.left, 0));
           !shown && i < std::min<std::size_t>(static_cast<std::size_t>(box.right), fit.width);
           ++i) {
        for (auto j = static_cast<std::size_t>(std::max<std::int64_t>(box.top, 0));
             !shown && j < std::min<std::size_t>(static_cast<std::size_t>(box.bottom), fit.height);
             ++j) {
          shown = shows_in(x, i, w, fit.width) && shows_in(y, j, h, fit.height);
        }
      }
      if (!shown) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
      const int v = image[y * w + x];
      e.levels.first = std::min(e.levels.first, v);
      e.levels.last = std::max(e.levels.last, v);
    }
  }
  // Still false if no pixel was shown, which leaves the block as it was made.
  if (right > left) e.block = {left, top, right - left, bottom - top};
  return e;
}

// The rows cover the three kinds of fit: one to one, enlarged and reduced. Each box has its centre
// on the picture, also the one that hangs over the corner, so a readout is due in each row.
TEST(PointerReadout, TheLevelsUnderACellOfTheFittedPicture) {
  const struct {
    const char* what;
    std::size_t w, h, area_width, area_height;
    screen_box box;
  } rows[] = {
      {"one to one, one pixel", 8, 6, 8, 6, {3, 2, 4, 3}},
      {"one to one, a cell of 2 x 3", 8, 6, 8, 6, {6, 3, 8, 6}},
      {"enlarged 3 times, inside one pixel", 5, 4, 15, 12, {3, 3, 5, 5}},
      {"enlarged, across four pixels", 5, 4, 15, 12, {2, 2, 4, 4}},
      {"reduced, boundaries inside pixels", 97, 61, 40, 40, {8, 8, 12, 12}},
      {"reduced, a cell half off the corner", 97, 61, 40, 40, {34, 20, 42, 28}},
      {"reduced, a cell of 8 x 16", 300, 200, 60, 40, {16, 16, 24, 32}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::vector<std::uint8_t> image = test::noise_bytes(r.w * r.h, 11);
    const held_image held = held_of(image, r.w, r.h);
    tune_picture_request request;
    request.bounds = {50, 200};
    request.area_width = r.area_width;
    request.area_height = r.area_height;
    tune_picture shown;
    make_tune_picture(held, request, shown);
    // Uses the fit that make_tune_picture chose, so the test checks the mapping under that fit and
    // not the choice of fit.
    const expected_readout e = by_definition(image, r.w, r.h, shown.fit, r.box);
    const std::optional<pointer_readout> got = read_under(held, shown, r.box);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->block.left, e.block.left);
    EXPECT_EQ(got->block.top, e.block.top);
    EXPECT_EQ(got->block.width, e.block.width);
    EXPECT_EQ(got->block.height, e.block.height);
    EXPECT_EQ(got->levels.first, e.levels.first);
    EXPECT_EQ(got->levels.last, e.levels.last);
    // The pixel at the box's centre is among them, its level the file's.
    EXPECT_GE(got->at.x, e.block.left);
    EXPECT_LT(got->at.x, e.block.left + e.block.width);
    EXPECT_GE(got->at.y, e.block.top);
    EXPECT_LT(got->at.y, e.block.top + e.block.height);
    EXPECT_EQ(got->level, image[got->at.y * r.w + got->at.x]);
  }
}

// Uses one image for three matters: the zoomed mapping, boxes at the picture's edges, and the same
// readout whether the levels are in memory or in a file.
TEST(PointerReadout, ZoomedAndOffThePictureAndReadAgain) {
  const std::size_t w = 120;
  const std::size_t h = 90;
  const std::vector<std::uint8_t> image = test::noise_bytes(w * h, 12);
  const held_image held = held_of(image, w, h);
  tune_picture_request request;
  request.bounds = {50, 200};
  request.area_width = 40;
  request.area_height = 30;
  // A centre in the request asks for actual pixels around that point; the assertion below makes
  // sure the zoomed branch is the one tested.
  request.centre = picture_point{60, 45};
  tune_picture zoomed;
  make_tune_picture(held, request, zoomed);
  ASSERT_TRUE(zoomed.zoomed);
  // At actual pixels, the cell's own pixels, from the part shown.
  const std::optional<pointer_readout> at = read_under(held, zoomed, {4, 6, 6, 9});
  ASSERT_TRUE(at);
  EXPECT_EQ(at->block.left, zoomed.rect.left + 4);
  EXPECT_EQ(at->block.top, zoomed.rect.top + 6);
  EXPECT_EQ(at->block.width, 2u);
  EXPECT_EQ(at->block.height, 3u);
  // The centre of 4..6 by 6..9 is (5, 7), the half in 7.5 dropped.
  EXPECT_EQ(at->at.x, zoomed.rect.left + 5);
  EXPECT_EQ(at->at.y, zoomed.rect.top + 7);
  // Off the picture: nothing; half on it: the part on it.
  EXPECT_FALSE(read_under(held, zoomed, {40, 0, 48, 16}));
  EXPECT_FALSE(read_under(held, zoomed, {-8, 0, 0, 16}));
  // 38..46 is cut to 38..40 and 28..44 to 28..30, leaving 2 x 2.
  EXPECT_EQ(image_rect_under(zoomed, {38, 28, 46, 44}).width, 2u);
  EXPECT_EQ(image_rect_under(zoomed, {38, 28, 46, 44}).height, 2u);
  EXPECT_EQ(image_rect_under(zoomed, {40, 0, 48, 16}).width, 0u);
  // Read again from the file, the same as held.
  const scratch_file file(image);
  input_file in(file.name());
  const held_image again(in, 0, w, h, 3 * w);
  // Without a centre the whole image is fitted again: 120 x 90 on 40 x 30, three image pixels to a
  // screen pixel each way.
  request.centre.reset();
  tune_picture fitted;
  make_tune_picture(held, request, fitted);
  // The first box covers 48 image rows and the second 42, down to the bottom right corner, far
  // more than the three rows' worth of bytes given to the file-backed image.
  for (const screen_box box : {screen_box{0, 0, 8, 16}, screen_box{32, 16, 40, 30}}) {
    const std::optional<pointer_readout> a = read_under(held, fitted, box);
    const std::optional<pointer_readout> b = read_under(again, fitted, box);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->level, b->level);
    EXPECT_EQ(a->levels.first, b->levels.first);
    EXPECT_EQ(a->levels.last, b->levels.last);
  }
}

// Readouts filled in by hand, so the wording is tested without an image or a picture.
TEST(PointerReadout, TheStatusFields) {
  pointer_readout one;
  one.at = {3, 2};
  one.level = 100;
  one.block = {3, 2, 1, 1};
  one.levels = {100, 100};
  const std::vector<std::string> single = readout_fields(one, {50, 200});
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0], "  x 3 y 2: 100 -> 85");  // trunc(50 * 255 / 150)
  pointer_readout many = one;
  // 32 pixels in the block bring the second field.
  many.block = {2, 0, 4, 8};
  many.levels = {12, 240};
  const std::vector<std::string> fields = readout_fields(many, {200, 50});  // inverted
  ASSERT_EQ(fields.size(), 2u);
  // Inverted, the distance is taken down from 200: 100 * 255 / 150 = 170.
  EXPECT_EQ(fields[0], "  x 3 y 2: 100 -> 170");
  EXPECT_EQ(fields[1], "  4 x 8: 12..240");
}

}  // namespace
}  // namespace rawstretch
