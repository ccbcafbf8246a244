// SPDX-License-Identifier: MIT
#include "histogram_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace rawstretch {
namespace {

using greys = histogram_greys;

std::uint8_t at(const grey_picture& p, std::size_t x, std::size_t y) {
  return p.levels[y * p.width + x];
}

// The rows from the foot of column x that hold `grey` without a break.
std::size_t run_from_foot(const grey_picture& p, std::size_t x, std::uint8_t grey) {
  std::size_t n = 0;
  while (n < p.height && at(p, x, p.height - 1 - n) == grey) ++n;
  return n;
}

// Levels 10 to 19 over 40 pixels, 4 columns each: counts 0, 10, 20, ... 90.
level_counts ramp() {
  level_counts counts;
  for (int v = 10; v < 20; ++v) counts.count[v] = 10 * static_cast<std::uint64_t>(v - 10);
  return counts;
}

TEST(HistogramPicture, EachLevelsColumnsHoldItsBar) {
  const level_counts counts = ramp();
  histogram_picture_request request;
  request.levels = {10, 19};
  request.bounds = {0, 9};  // the line left of the levels shown, all clipped at the high bound
  request.width = 40;
  request.height = 90;
  grey_picture p;
  make_histogram_picture(counts, request, p);
  ASSERT_EQ(p.width, 40u);
  ASSERT_EQ(p.height, 90u);
  EXPECT_FALSE(p.has_overlay());
  for (std::size_t x = 0; x < 40; ++x) {
    SCOPED_TRACE("column " + std::to_string(x));
    const std::int32_t v = level_at_pixel(request.levels, 40, x);
    EXPECT_EQ(v, 10 + static_cast<std::int32_t>(x / 4));
    // The bar is the count, the highest (90) the full height; the rest is
    // the background.
    const auto bar = static_cast<std::size_t>(counts.count[static_cast<std::size_t>(v)]);
    EXPECT_EQ(run_from_foot(p, x, greys::clipped_bar), bar);
    if (bar < 90) {
      EXPECT_EQ(at(p, x, 89 - bar), greys::clipped_background);
    }
  }
  // On a log scale every level with a count rises, the smallest above 0.
  request.log_counts = true;
  make_histogram_picture(counts, request, p);
  EXPECT_EQ(run_from_foot(p, 0, greys::clipped_bar), 0u);
  EXPECT_EQ(run_from_foot(p, 4, greys::clipped_bar), 48u);  // log 11 / log 91: 0.53
  EXPECT_EQ(run_from_foot(p, 39, greys::clipped_bar), 90u);
}

TEST(HistogramPicture, ALevelWithAnyCountHasAPixel) {
  level_counts counts;
  counts.count[0] = 1;
  counts.count[1] = 1000000;
  histogram_picture_request request;
  request.levels = {0, 1};
  request.bounds = {-50, -20};  // the line left of the levels shown
  request.width = 2;
  request.height = 50;
  grey_picture p;
  make_histogram_picture(counts, request, p);
  EXPECT_EQ(run_from_foot(p, 0, greys::clipped_bar), 1u);
  EXPECT_EQ(run_from_foot(p, 1, greys::clipped_bar), 50u);
}

// The line from the middle of the low bound's columns at the foot to the
// middle of the high bound's at the top, joined; the clipped levels'
// columns shaded, whatever their bars.
TEST(HistogramPicture, TheStretchsLineAndTheClippedLevels) {
  level_counts counts;  // no counts: background and line only
  const struct {
    const char* name;
    stretch_bounds bounds;
    std::size_t foot_x, top_x;           // where the line ends
    std::size_t shaded_to, shaded_from;  // columns before shaded_to and from shaded_from shaded
  } rows[] = {
      {"rising", {12, 17}, 10, 30, 12, 28},
      {"inverted", {17, 12}, 30, 10, 12, 28},
      {"the first and last level", {10, 19}, 2, 38, 4, 36},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    histogram_picture_request request;
    request.levels = {10, 19};
    request.bounds = r.bounds;
    request.width = 40;
    request.height = 30;
    grey_picture p;
    make_histogram_picture(counts, request, p);
    EXPECT_EQ(at(p, r.foot_x, 29), greys::line);
    EXPECT_EQ(at(p, r.top_x, 0), greys::line);
    // Joined: every row from the top to the foot has the line, and each
    // row's line pixels lie between the ends.
    for (std::size_t y = 0; y < 30; ++y) {
      std::size_t on = 0;
      for (std::size_t x = 0; x < 40; ++x) {
        if (at(p, x, y) != greys::line) continue;
        ++on;
        EXPECT_GE(x, std::min(r.foot_x, r.top_x));
        EXPECT_LE(x, std::max(r.foot_x, r.top_x));
      }
      EXPECT_GE(on, 1u) << "row " << y;
    }
    for (std::size_t x = 0; x < 40; ++x) {
      const bool shaded = x < r.shaded_to || x >= r.shaded_from;
      // A row where the line does not pass: the foot's far side.
      const std::size_t y = x < 20 ? 0 : 29;
      if (at(p, x, y) == greys::line) continue;
      EXPECT_EQ(at(p, x, y), shaded ? greys::clipped_background : greys::background) << x;
    }
  }
  // Equal bounds: a line straight up, every level clipped.
  histogram_picture_request equal;
  equal.levels = {10, 19};
  equal.bounds = {15, 15};
  equal.width = 40;
  equal.height = 30;
  counts.count[10] = 5;
  grey_picture p;
  make_histogram_picture(counts, equal, p);
  for (std::size_t y = 0; y < 30; ++y) EXPECT_EQ(at(p, 22, y), greys::line);
  EXPECT_EQ(at(p, 21, 0), greys::clipped_background);
  EXPECT_EQ(at(p, 0, 29), greys::clipped_bar);
}

TEST(HistogramPicture, ALineFromBeyondTheLevelsShown) {
  level_counts counts;
  histogram_picture_request request;
  request.levels = {10, 19};
  request.bounds = {0, 29};  // its middle third shows: rows 10 to 19 of 30
  request.width = 40;
  request.height = 31;
  grey_picture p;
  make_histogram_picture(counts, request, p);
  std::size_t top = 31;
  std::size_t bottom = 0;
  for (std::size_t y = 0; y < 31; ++y) {
    for (std::size_t x = 0; x < 40; ++x) {
      if (at(p, x, y) != greys::line) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  EXPECT_EQ(top, 10u);
  EXPECT_EQ(bottom, 20u);
}

}  // namespace
}  // namespace rawstretch
