// SPDX-License-Identifier: MIT
#include "tune_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graphics_test_support.h"
#include "scratch_file_test_support.h"

namespace rawstretch {
namespace {

grey_picture noise(std::size_t width, std::size_t height, std::uint32_t seed) {
  grey_picture p = test::noise(width, height, seed, false);
  // Levels around the bounds the rows below use, so that all three classes
  // show.
  for (auto& level : p.levels) level = static_cast<std::uint8_t>(90 + level % 60);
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
    out.levels[i] = r.before ? v : static_cast<std::uint8_t>(map_level(v, r.bounds));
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
    make_tune_picture(held_image(held), request, shown);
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
  make_tune_picture(held_image(held), request, shown);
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
  make_tune_picture(held_image(held), request, shown);
  ASSERT_EQ(shown.picture.width, 30u);
  const std::optional<picture_point> p = held_pixel_at(shown, 29, 14);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x, 9u);
  EXPECT_EQ(p->y, 4u);
  EXPECT_FALSE(held_pixel_at(shown, 30, 0));  // right of the picture, in the area
  EXPECT_FALSE(held_pixel_at(shown, 0, 15));
}

// The picture by its definition, written apart from the fitting's own
// sums: each image pixel stretched by the rule, then each screen pixel of
// the reduced picture the mean of the pixels it covers, each with the
// share of its area it has there (an image pixel spans W units across, a
// screen pixel w: both a fraction of the image's width), rounded to the
// nearest level, halves up.
std::vector<std::uint8_t> stretched_area_means(const std::vector<std::uint8_t>& image,
                                               std::size_t w, std::size_t h, std::size_t W,
                                               std::size_t H, stretch_bounds bounds) {
  const auto overlap = [](std::uint64_t a0, std::uint64_t a1, std::uint64_t b0, std::uint64_t b1) {
    return std::max(a0, b0) < std::min(a1, b1) ? std::min(a1, b1) - std::max(a0, b0) : 0;
  };
  std::vector<std::uint8_t> out(W * H);
  for (std::size_t j = 0; j < H; ++j) {
    for (std::size_t i = 0; i < W; ++i) {
      std::uint64_t sum = 0;
      std::uint64_t area = 0;
      for (std::size_t y = 0; y < h; ++y) {
        const std::uint64_t down = overlap(y * H, (y + 1) * H, j * h, (j + 1) * h);
        for (std::size_t x = 0; down > 0 && x < w; ++x) {
          const std::uint64_t across = overlap(x * W, (x + 1) * W, i * w, (i + 1) * w);
          const auto v = static_cast<std::uint64_t>(map_level(image[y * w + x], bounds));
          sum += across * down * v;
          area += across * down;
        }
      }
      // Every screen pixel covers some of the image: w, h, W and H are above 0.
      EXPECT_GT(area, 0u);
      if (area == 0) continue;
      out[j * W + i] = static_cast<std::uint8_t>((2 * sum + area) / (2 * area));
    }
  }
  return out;
}

// An image too large for the budget, read again from its file for each
// picture, gives the picture of its own pixels stretched, not of a
// smaller copy: a mean of clipped pixels is not the clip of their mean.
// Smooth bands with noise around the bounds, as a scan is.
TEST(TunePicture, AnImagePastTheBudgetIsExact) {
  const std::size_t w = 97;
  const std::size_t h = 61;
  std::mt19937 engine(7);
  std::vector<std::uint8_t> image(w * h);
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const int wave = static_cast<int>((x / 9 + y / 7) % 5) * 8;
      image[y * w + x] = static_cast<std::uint8_t>(
          std::clamp<int>(104 + wave + static_cast<int>(engine() % 25) - 12, 0, 255));
    }
  }
  const scratch_file file(image);
  input_file in(file.name());
  held_image_builder builder(w, h, 10000, &in, w * h / 4);  // a quarter of it fits
  builder.add(image.data(), image.size());
  EXPECT_LE(builder.memory(), w * h / 4);
  const std::optional<held_image> held = builder.finish();
  ASSERT_TRUE(held);
  ASSERT_FALSE(held->in_memory());
  const held_image whole{[&] {
    grey_picture p = blank_picture(w, h);
    p.levels = image;
    return p;
  }()};
  const struct {
    stretch_bounds bounds;
    std::size_t area_width, area_height;
  } rows[] = {
      {{100, 140}, 40, 40},  // the width limits: 40 x 25, boundaries inside pixels
      {{100, 140}, 13, 9},
      {{110, 120}, 96, 61},  // one pixel narrower
      {{140, 100}, 31, 17},  // inverted
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.bounds.low << ".." << r.bounds.high << " in "
                                    << r.area_width << " x " << r.area_height);
    tune_picture_request request;
    request.bounds = r.bounds;
    request.area_width = r.area_width;
    request.area_height = r.area_height;
    tune_picture shown;
    make_tune_picture(*held, request, shown);
    const picture_fit fit = fit_into(w, h, r.area_width, r.area_height);
    ASSERT_EQ(shown.picture.width, fit.width);
    ASSERT_EQ(shown.picture.height, fit.height);
    EXPECT_EQ(shown.picture.levels,
              stretched_area_means(image, w, h, fit.width, fit.height, r.bounds));
    tune_picture from_memory;
    make_tune_picture(whole, request, from_memory);
    EXPECT_EQ(shown.picture.levels, from_memory.picture.levels);
  }
  // Zoomed: the file's own pixels around the point.
  tune_picture_request request;
  request.bounds = {100, 140};
  request.area_width = 20;
  request.area_height = 10;
  request.centre = picture_point{90, 30};
  tune_picture shown;
  make_tune_picture(*held, request, shown);
  tune_picture from_memory;
  make_tune_picture(whole, request, from_memory);
  EXPECT_EQ(shown.rect.left, 77u);
  EXPECT_EQ(shown.picture.levels, from_memory.picture.levels);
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
