// SPDX-License-Identifier: MIT
#include "tune_picture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace rawstretch {
namespace {

grey_picture noise(std::size_t width, std::size_t height, std::uint32_t seed) {
  std::mt19937 engine(seed);
  grey_picture p = blank_picture(width, height);
  // Levels around the bounds the rows below use, so that all three classes
  // show.
  for (auto& level : p.levels) level = static_cast<std::uint8_t>(90 + engine() % 60);
  return p;
}

// The picture each held pixel makes, from the definition: its level
// stretched (rawstretch's formula) or as it is, and its class: at or below
// the low bound (at or above it where the stretch is inverted) clipped low,
// at or beyond the high one clipped high; equal bounds clip every level low.
grey_picture mapped_by_definition(const grey_picture& held, const tune_picture_request& r) {
  grey_picture out = held;
  if (r.clipping) out.overlay.resize(held.levels.size());
  for (std::size_t i = 0; i < held.levels.size(); ++i) {
    const std::uint8_t v = held.levels[i];
    out.levels[i] =
        r.before ? v : static_cast<std::uint8_t>(map_level(v, r.bounds));
    if (!r.clipping) continue;
    const std::int32_t low = r.bounds.low;
    const std::int32_t high = r.bounds.high;
    const bool inverted = low > high;
    overlay_class mark = overlay_class::none;
    if (low == high || (inverted ? v >= low : v <= low)) {
      mark = overlay_class::clipped_low;
    } else if (inverted ? v <= high : v >= high) {
      mark = overlay_class::clipped_high;
    }
    out.overlay[i] = mark;
  }
  return out;
}

TEST(TunePicture, FittedFromTheStretchedLevelsAndTheirMarks) {
  const grey_picture held = noise(23, 17, 1);
  const struct {
    const char* what;
    stretch_bounds bounds;
    bool before, clipping;
    std::size_t area_width, area_height;
  } rows[] = {
      {"reduced", {100, 140}, false, false, 7, 7},
      {"reduced, clipped marked", {100, 140}, false, true, 10, 6},
      {"inverted, clipped marked", {140, 100}, false, true, 10, 6},
      {"equal bounds: all clipped low", {120, 120}, false, true, 5, 5},
      {"as in the file, clipped marked", {100, 140}, true, true, 9, 9},
      {"enlarged", {100, 140}, false, true, 50, 40},
      {"as it is", {95, 145}, false, false, 23, 17},
  };
  tune_picture shown;  // reused from one to the next, as a redraw does
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    tune_picture_request request;
    request.bounds = r.bounds;
    request.before = r.before;
    request.clipping = r.clipping;
    request.area_width = r.area_width;
    request.area_height = r.area_height;
    make_tune_picture(held, request, shown);
    const grey_picture expected =
        fit_picture(mapped_by_definition(held, request), r.area_width, r.area_height);
    EXPECT_FALSE(shown.zoomed);
    EXPECT_EQ(shown.picture.width, expected.width);
    EXPECT_EQ(shown.picture.height, expected.height);
    EXPECT_EQ(shown.picture.levels, expected.levels);
    EXPECT_EQ(shown.picture.overlay, expected.overlay);
    EXPECT_EQ(shown.picture.has_overlay(), r.clipping);
  }
}

TEST(TunePicture, ZoomedShowsTheHeldPixelsAroundThePoint) {
  const grey_picture held = noise(40, 30, 2);
  tune_picture_request request;
  request.bounds = {100, 140};
  request.clipping = true;
  request.area_width = 12;
  request.area_height = 8;
  request.centre = picture_point{20, 29};  // at the foot: kept inside the image
  tune_picture shown;
  make_tune_picture(held, request, shown);
  ASSERT_TRUE(shown.zoomed);
  EXPECT_EQ(shown.rect.left, 14u);
  EXPECT_EQ(shown.rect.top, 22u);
  const grey_picture expected = crop_picture(mapped_by_definition(held, request), shown.rect);
  EXPECT_EQ(shown.picture.width, 12u);
  EXPECT_EQ(shown.picture.height, 8u);
  EXPECT_EQ(shown.picture.levels, expected.levels);
  EXPECT_EQ(shown.picture.overlay, expected.overlay);
  // The screen pixel at (3, 5) shows the held pixel at (14 + 3, 22 + 5).
  const std::optional<picture_point> p = held_pixel_at(shown, 3, 5);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x, 17u);
  EXPECT_EQ(p->y, 27u);
  EXPECT_FALSE(held_pixel_at(shown, 12, 0));
  EXPECT_FALSE(held_pixel_at(shown, 0, 8));
  EXPECT_FALSE(held_pixel_at(shown, -1, 0));
}

TEST(TunePicture, TheHeldPixelUnderAPointOfAFittedPicture) {
  const grey_picture held = noise(10, 5, 3);
  tune_picture_request request;
  request.bounds = {100, 140};
  request.area_width = 35;
  request.area_height = 20;  // enlarged three times: 30 x 15
  tune_picture shown;
  make_tune_picture(held, request, shown);
  ASSERT_EQ(shown.picture.width, 30u);
  const std::optional<picture_point> p = held_pixel_at(shown, 29, 14);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x, 9u);
  EXPECT_EQ(p->y, 4u);
  EXPECT_FALSE(held_pixel_at(shown, 30, 0));  // right of the picture, in the area
  EXPECT_FALSE(held_pixel_at(shown, 0, 15));
}

TEST(SettledCentre, KeptWhereThePartShownStaysInside) {
  const struct {
    picture_point centre, settled;
  } rows[] = {
      {{50, 40}, {50, 40}},    // free
      {{0, 0}, {20, 15}},      // the top left corner: the part from (0, 0)
      {{500, 500}, {80, 65}},  // past the bottom right: the part at it
  };
  for (const auto& r : rows) {
    const picture_point p = settled_centre(100, 80, 40, 30, r.centre);
    EXPECT_EQ(p.x, r.settled.x);
    EXPECT_EQ(p.y, r.settled.y);
    // Settled, it stays.
    const picture_point again = settled_centre(100, 80, 40, 30, p);
    EXPECT_EQ(again.x, p.x);
    EXPECT_EQ(again.y, p.y);
  }
}

}  // namespace
}  // namespace rawstretch
