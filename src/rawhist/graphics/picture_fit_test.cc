// SPDX-License-Identifier: MIT
#include "picture_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics_test_support.h"

namespace rawstretch {
namespace {

grey_picture picture_of(std::size_t width, std::size_t height, std::vector<std::uint8_t> levels,
                        std::vector<overlay_class> overlay = {}) {
  grey_picture p;
  p.width = width;
  p.height = height;
  p.levels = std::move(levels);
  p.overlay = std::move(overlay);
  return p;
}

// The reduction worked out pixel by pixel from the definition: the overlap
// of screen pixel i, [i * w, (i + 1) * w), with image pixel x, [x * W,
// (x + 1) * W), in units of 1/(W) image pixels, likewise down.
grey_picture reduce_by_definition(const grey_picture& image, std::size_t out_width,
                                  std::size_t out_height) {
  // The overlap of [a * a_size, (a + 1) * a_size) and [b * b_size, (b + 1) * b_size).
  const auto overlap = [](std::uint64_t a, std::uint64_t a_size, std::uint64_t b,
                          std::uint64_t b_size) -> std::uint64_t {
    const std::uint64_t a_start = a * a_size;
    const std::uint64_t b_start = b * b_size;
    const std::uint64_t lo = a_start > b_start ? a_start : b_start;
    const std::uint64_t hi = std::min(a_start + a_size, b_start + b_size);
    return hi > lo ? hi - lo : 0;
  };
  const std::size_t w = image.width;
  const std::size_t h = image.height;
  grey_picture out = blank_picture(out_width, out_height);
  if (w == 0 || h == 0) return out;
  if (image.has_overlay()) out.overlay.resize(out_width * out_height);
  for (std::size_t j = 0; j < out_height; ++j) {
    for (std::size_t i = 0; i < out_width; ++i) {
      std::uint64_t sum = 0;
      std::uint64_t low = 0;
      std::uint64_t high = 0;
      for (std::size_t y = 0; y < h; ++y) {
        const std::uint64_t wy = overlap(j, h, y, out_height);
        if (wy == 0) continue;
        for (std::size_t x = 0; x < w; ++x) {
          const std::uint64_t weight = overlap(i, w, x, out_width) * wy;
          sum += weight * image.levels[y * w + x];
          if (image.has_overlay()) {
            low += image.overlay[y * w + x] == overlay_class::clipped_low ? weight : 0;
            high += image.overlay[y * w + x] == overlay_class::clipped_high ? weight : 0;
          }
        }
      }
      const std::uint64_t total = std::uint64_t{w} * h;
      out.levels[j * out_width + i] = static_cast<std::uint8_t>((2 * sum + total) / (2 * total));
      if (image.has_overlay()) {
        out.overlay[j * out_width + i] = 2 * low >= total    ? overlay_class::clipped_low
                                         : 2 * high >= total ? overlay_class::clipped_high
                                                             : overlay_class::none;
      }
    }
  }
  return out;
}

TEST(FitInto, SizesAndFactors) {
  const struct {
    std::size_t image_width, image_height, area_width, area_height;
    std::size_t width, height, factor;
  } rows[] = {
      {256, 256, 256, 256, 256, 256, 1},      // fits as it is
      {256, 256, 512, 512, 512, 512, 2},      // twice
      {256, 256, 600, 520, 512, 512, 2},      // the whole factor that fits both sides
      {10, 5, 25, 100, 20, 10, 2},            // the width limits the factor
      {10, 5, 1000, 16, 30, 15, 3},           // the height limits it
      {256, 256, 255, 1000, 255, 255, 0},     // one pixel too wide: reduced
      {4096, 2300, 1280, 800, 1280, 718, 0},  // the width limits: 2300 * 1280 / 4096 = 718.75
      {2300, 4096, 1280, 800, 449, 800, 0},   // the height limits: 2300 * 800 / 4096 = 449.2
      {2560, 1600, 1280, 800, 1280, 800, 0},  // exactly half
      {1000, 1, 10, 10, 10, 1, 0},
      {1, 1000, 10, 10, 1, 10, 0},  // 1 * 10 / 1000 rounds to 0: one pixel at least
      {0, 10, 10, 10, 0, 0, 0},     // nothing to show
      {10, 10, 0, 10, 0, 0, 0},     // nowhere to show it
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.image_width << "x" << r.image_height << " into "
                                    << r.area_width << "x" << r.area_height);
    const picture_fit fit = fit_into(r.image_width, r.image_height, r.area_width, r.area_height);
    EXPECT_EQ(fit.width, r.width);
    EXPECT_EQ(fit.height, r.height);
    EXPECT_EQ(fit.factor, r.factor);
    EXPECT_LE(fit.width, r.area_width);
    EXPECT_LE(fit.height, r.area_height);
  }
}

// `count` pixels of level 1, then level 0 up to `size` pixels.
std::vector<std::uint8_t> ones_then_zeros(std::size_t count, std::size_t size) {
  std::vector<std::uint8_t> levels(size, 0);
  std::fill(levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(count), 1);
  return levels;
}

TEST(FitPicture, ReducedPixelsAreAreaMeansRoundedHalfUp) {
  const struct {
    const char* what;
    grey_picture image;
    std::size_t area_width, area_height;
    grey_picture expected;
  } rows[] = {
      {"a half rounds up", picture_of(2, 1, {0, 1}), 1, 1, picture_of(1, 1, {1})},
      {"just under a half rounds down", picture_of(3, 1, {0, 0, 1}), 1, 1, picture_of(1, 1, {0})},
      // 3 into 2: each screen pixel covers one pixel and half of the middle
      // one: (0 + 100 / 2) / 1.5 = 33.3, (100 / 2 + 200) / 1.5 = 166.7.
      {"a pixel on a boundary shared", picture_of(3, 1, {0, 100, 200}), 2, 1,
       picture_of(2, 1, {33, 167})},
      {"down as across", picture_of(1, 3, {0, 100, 200}), 10, 2, picture_of(1, 2, {33, 167})},
      {"two by two", picture_of(4, 2, {0, 10, 20, 30, 40, 50, 60, 255}), 2, 1,
       picture_of(2, 1, {25, 91})},  // (0+10+40+50)/4 = 25, (20+30+60+255)/4 = 91.25
      {"a flat picture stays flat", picture_of(5, 3, std::vector<std::uint8_t>(15, 77)), 2, 2,
       picture_of(2, 1, {77, 77})},
      // 25 / 49 = 0.51: a quotient that 1.0 / 49 in double puts just under 1.
      {"just over a half of 49 rounds up", picture_of(7, 7, ones_then_zeros(25, 49)), 1, 1,
       picture_of(1, 1, {1})},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const grey_picture out = fit_picture(r.image, r.area_width, r.area_height);
    EXPECT_EQ(out.width, r.expected.width);
    EXPECT_EQ(out.height, r.expected.height);
    EXPECT_EQ(out.levels, r.expected.levels);
    EXPECT_FALSE(out.has_overlay());
  }
}

TEST(FitPicture, ReducedOverlayTakesHalfOrMoreOfTheAreaLowFirst) {
  constexpr auto none = overlay_class::none;
  constexpr auto low = overlay_class::clipped_low;
  constexpr auto high = overlay_class::clipped_high;
  const struct {
    std::vector<overlay_class> marks;  // one row, reduced to one pixel
    overlay_class expected;
  } rows[] = {
      {{low, none}, low},          // exactly half
      {{none, high}, high},        // exactly half
      {{high, low}, low},          // half each: low first, as the view does
      {{none, high, none}, none},  // a third
      {{high, none, high}, high},  // two thirds
      {{low, high, high}, high},   // low a third, high two
      {{none, none, none}, none},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.marks.size()) + " pixels");
    const grey_picture image =
        picture_of(r.marks.size(), 1, std::vector<std::uint8_t>(r.marks.size(), 9), r.marks);
    const grey_picture out = fit_picture(image, 1, 1);
    ASSERT_EQ(out.overlay.size(), 1u);
    EXPECT_EQ(out.overlay[0], r.expected);
  }
  // 3 into 2: the middle pixel counts half in each: low + half none is low
  // (two thirds), half none + high is high.
  const grey_picture out = fit_picture(picture_of(3, 1, {0, 0, 0}, {low, none, high}), 2, 1);
  EXPECT_EQ(out.overlay, (std::vector<overlay_class>{low, high}));
}

TEST(FitPicture, ReductionMatchesTheDefinitionEveryPixel) {
  const struct {
    std::size_t width, height, area_width, area_height;
  } rows[] = {
      {7, 5, 3, 3},      // ratios with remainders both ways
      {13, 11, 5, 9},    // and again
      {64, 3, 10, 10},   // a long strip
      {3, 64, 10, 10},   // a tall one
      {31, 29, 30, 30},  // one pixel less: nearly every pixel on a boundary
      {40, 40, 7, 7},    // over five pixels to one
      {9, 9, 1, 1},      // everything in one pixel
      {3, 1000, 2, 3},   // over 257 whole rows in a screen row, a remainder down
      {3, 1000, 2, 1},   // 1000 rows in one: past 16-bit sums and 8-bit counts
  };
  std::uint32_t seed = 1;
  for (const auto& r : rows) {
    for (const bool overlay : {false, true}) {
      SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << " into " << r.area_width
                                      << "x" << r.area_height << (overlay ? " with overlay" : ""));
      const grey_picture image = test::noise(r.width, r.height, seed++, overlay);
      const picture_fit fit = fit_into(r.width, r.height, r.area_width, r.area_height);
      ASSERT_EQ(fit.factor, 0u);
      const grey_picture out = fit_picture(image, r.area_width, r.area_height);
      const grey_picture expected = reduce_by_definition(image, fit.width, fit.height);
      EXPECT_EQ(out.width, fit.width);
      EXPECT_EQ(out.height, fit.height);
      EXPECT_EQ(out.levels, expected.levels);
      EXPECT_EQ(out.overlay, expected.overlay);
    }
  }
}

// The sums down a column are as narrow as the image's height allows: a
// white picture, every pixel clipped, just too tall for marks summed in 16
// bits and for levels in 32 bits, keeps its level and its mark.
TEST(FitPicture, TallPicturesKeepTheirSums) {
  for (const std::size_t height : {std::size_t{65536}, std::size_t{16843010}}) {
    SCOPED_TRACE(height);
    grey_picture image = blank_picture(1, height, 255);
    image.overlay.assign(height, overlay_class::clipped_high);
    const grey_picture out = fit_picture(image, 1, 1);
    EXPECT_EQ(out.levels, std::vector<std::uint8_t>{255});
    EXPECT_EQ(out.overlay, std::vector<overlay_class>{overlay_class::clipped_high});
  }
}

TEST(FitPicture, EnlargedByAWholeFactorNearestNeighbour) {
  const grey_picture image = picture_of(2, 2, {1, 2, 3, 4},
                                        {overlay_class::none, overlay_class::clipped_low,
                                         overlay_class::clipped_high, overlay_class::none});
  const grey_picture out = fit_picture(image, 7, 6);  // factor 3: 6 x 6
  ASSERT_EQ(out.width, 6u);
  ASSERT_EQ(out.height, 6u);
  for (std::size_t y = 0; y < 6; ++y) {
    for (std::size_t x = 0; x < 6; ++x) {
      const std::size_t from = (y / 3) * 2 + x / 3;
      EXPECT_EQ(out.levels[y * 6 + x], image.levels[from]) << x << "," << y;
      EXPECT_EQ(out.overlay[y * 6 + x], image.overlay[from]) << x << "," << y;
    }
  }
  const grey_picture same = fit_picture(image, 2, 3);  // factor 1: as it is
  EXPECT_EQ(same.levels, image.levels);
  EXPECT_EQ(same.overlay, image.overlay);
}

TEST(FitPicture, NothingToShowGivesAnEmptyPicture) {
  EXPECT_TRUE(fit_picture(blank_picture(0, 0), 10, 10).levels.empty());
  const grey_picture out = fit_picture(blank_picture(3, 3), 0, 10);
  EXPECT_EQ(out.width, 0u);
  EXPECT_TRUE(out.levels.empty());
}

// A source that makes each row as it is asked for, from a picture, into
// one buffer it reuses, and notes the order of the calls.
class made_rows final : public picture_source {
 public:
  explicit made_rows(const grey_picture& picture) : picture_(picture) {}
  std::size_t width() const override { return picture_.width; }
  std::size_t height() const override { return picture_.height; }
  bool has_overlay() const override { return picture_.has_overlay(); }
  const std::uint8_t* levels(std::size_t y) override {
    asked.push_back(y);
    const auto from = picture_.levels.begin() + static_cast<std::ptrdiff_t>(y * width());
    row_.assign(from, from + static_cast<std::ptrdiff_t>(width()));
    return row_.data();
  }
  const overlay_class* marks(std::size_t y) override {
    EXPECT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), y);  // after the row's levels
    const auto from = picture_.overlay.begin() + static_cast<std::ptrdiff_t>(y * width());
    marks_.assign(from, from + static_cast<std::ptrdiff_t>(width()));
    return marks_.data();
  }
  std::vector<std::size_t> asked;

 private:
  const grey_picture& picture_;
  std::vector<std::uint8_t> row_;
  std::vector<overlay_class> marks_;
};

TEST(FitSource, RowsMadeOnDemandGiveWhatTheWholePictureGives) {
  const struct {
    std::size_t width, height, area_width, area_height;
  } rows[] = {{13, 11, 5, 9}, {7, 5, 30, 20}, {4, 4, 4, 4}};
  std::uint32_t seed = 7;
  for (const auto& r : rows) {
    for (const bool overlay : {false, true}) {
      SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << " into " << r.area_width
                                      << "x" << r.area_height << (overlay ? " with overlay" : ""));
      const grey_picture image = test::noise(r.width, r.height, seed++, overlay);
      made_rows source(image);
      grey_picture out;
      fit_source(source, r.area_width, r.area_height, out);
      const grey_picture expected = fit_picture(image, r.area_width, r.area_height);
      EXPECT_EQ(out.width, expected.width);
      EXPECT_EQ(out.height, expected.height);
      EXPECT_EQ(out.levels, expected.levels);
      EXPECT_EQ(out.overlay, expected.overlay);
      std::vector<std::size_t> in_order(r.height);
      for (std::size_t y = 0; y < r.height; ++y) in_order[y] = y;
      EXPECT_EQ(source.asked, in_order);  // each row once, from the top
    }
  }
}

TEST(ImagePoint, TheImagePixelUnderAScreenPixel) {
  const struct {
    std::size_t image_width, image_height, area_width, area_height;
    std::size_t x, y, image_x, image_y;
  } rows[] = {
      {2, 2, 6, 6, 0, 0, 0, 0},
      {2, 2, 6, 6, 2, 3, 0, 1},  // factor 3: screen 2 is image 0, screen 3 image 1
      {2, 2, 6, 6, 5, 5, 1, 1},
      {3, 1, 2, 1, 0, 0, 0, 0},  // 3 into 2: centres at 0.75 and 2.25
      {3, 1, 2, 1, 1, 0, 2, 0},
      {4096, 2300, 1280, 800, 1279, 717, 4094, 2298},  // centre of the last pixels
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message()
                 << r.image_width << "x" << r.image_height << " at " << r.x << "," << r.y);
    const picture_point p =
        image_point(fit_into(r.image_width, r.image_height, r.area_width, r.area_height), r.x, r.y);
    EXPECT_EQ(p.x, r.image_x);
    EXPECT_EQ(p.y, r.image_y);
  }
}

TEST(ActualPixels, CentredOnThePointAndKeptInsideTheImage) {
  const struct {
    const char* what;
    std::size_t image_width, image_height, area_width, area_height;
    picture_point centre;
    picture_rect expected;
  } rows[] = {
      {"centred", 100, 80, 40, 30, {50, 40}, {30, 25, 40, 30}},
      {"at the top left corner", 100, 80, 40, 30, {0, 0}, {0, 0, 40, 30}},
      {"near it", 100, 80, 40, 30, {5, 20}, {0, 5, 40, 30}},
      {"at the bottom right corner", 100, 80, 40, 30, {99, 79}, {60, 50, 40, 30}},
      {"beyond the image", 100, 80, 40, 30, {5000, 5000}, {60, 50, 40, 30}},
      {"an odd area", 100, 80, 41, 31, {50, 40}, {30, 25, 41, 31}},
      {"smaller than the area: whole", 20, 10, 40, 30, {3, 3}, {0, 0, 20, 10}},
      {"narrower only", 20, 100, 40, 30, {10, 90}, {0, 70, 20, 30}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const picture_rect rect =
        actual_pixels_rect(r.image_width, r.image_height, r.area_width, r.area_height, r.centre);
    EXPECT_EQ(rect.left, r.expected.left);
    EXPECT_EQ(rect.top, r.expected.top);
    EXPECT_EQ(rect.width, r.expected.width);
    EXPECT_EQ(rect.height, r.expected.height);
  }
}

TEST(CropPicture, CopiesTheRectangleWithItsOverlay) {
  const grey_picture image = test::noise(9, 7, 42, true);
  const picture_rect rect{2, 3, 5, 4};
  const grey_picture out = crop_picture(image, rect);
  ASSERT_EQ(out.width, 5u);
  ASSERT_EQ(out.height, 4u);
  for (std::size_t y = 0; y < 4; ++y) {
    for (std::size_t x = 0; x < 5; ++x) {
      EXPECT_EQ(out.levels[y * 5 + x], image.levels[(y + 3) * 9 + x + 2]);
      EXPECT_EQ(out.overlay[y * 5 + x], image.overlay[(y + 3) * 9 + x + 2]);
    }
  }
  EXPECT_FALSE(crop_picture(test::noise(9, 7, 43, false), rect).has_overlay());
}

}  // namespace
}  // namespace rawstretch
