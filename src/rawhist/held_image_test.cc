// SPDX-License-Identifier: MIT
#include "held_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace rawstretch {
namespace {

std::vector<std::uint8_t> noise(std::size_t size, std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(engine() & 0xff);
  return bytes;
}

// The image of `lines` full lines held with factor k, worked out from the
// definition: each block's mean, over the pixels it has, halves up.
std::vector<std::uint8_t> block_means(const std::vector<std::uint8_t>& image, std::size_t length,
                                      std::size_t lines, std::size_t k) {
  std::vector<std::uint8_t> out;
  for (std::size_t top = 0; top < lines; top += k) {
    for (std::size_t left = 0; left < length; left += k) {
      std::uint64_t sum = 0;
      std::uint64_t n = 0;
      for (std::size_t y = top; y < std::min(lines, top + k); ++y) {
        for (std::size_t x = left; x < std::min(length, left + k); ++x) {
          sum += image[y * length + x];
          ++n;
        }
      }
      out.push_back(static_cast<std::uint8_t>((2 * sum + n) / (2 * n)));
    }
  }
  return out;
}

// The bytes added in pieces of `piece` bytes (the last piece what is left).
held_image built(held_image_builder builder, const std::vector<std::uint8_t>& bytes,
                 std::size_t piece) {
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    builder.add(bytes.data() + at, std::min(piece, bytes.size() - at));
  }
  return builder.finish();
}

TEST(HeldImageFactor, TheLeastFactorWithinTheBudget) {
  const struct {
    std::uint64_t length, lines;
    std::size_t budget, factor;
  } rows[] = {
      {256, 256, 65536, 1},  // fits exactly
      {256, 256, 65535, 2},  // one byte over: 128 x (128 + 12) = 17,920
      {10, 10, 100, 1},
      {10, 10, 60, 4},    // 2: 5 x 17 = 85, 3: 4 x 16 = 64, 4: 3 x 15 = 45
      {10, 0, 10, 1},     // no lines known: one
      {4096, 10000, held_image_budget, 2},
      {2147483647, 10000, held_image_budget, 1281},  // the longest line the tools take
      {2147483647, 1, held_image_budget, 833},
      {3, 1, 0, 3},  // nothing fits: the factor that holds one pixel
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.length << " x " << r.lines << " in " << r.budget);
    const std::size_t k = held_image_factor(r.length, r.lines, r.budget);
    EXPECT_EQ(k, r.factor);
  }
}

TEST(HeldImage, WholeWhereItFitsFromPiecesOfAnySize) {
  const std::vector<std::uint8_t> image = noise(std::size_t{17} * 9, 1);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{17}, image.size()}) {
    for (const std::uint64_t expected : {std::uint64_t{9}, std::uint64_t{0}}) {
      SCOPED_TRACE(testing::Message() << "pieces of " << piece << ", lines known: " << expected);
      const held_image held = built(held_image_builder(17, expected, 10000), image, piece);
      EXPECT_EQ(held.factor, 1u);
      EXPECT_EQ(held.picture.width, 17u);
      EXPECT_EQ(held.picture.height, 9u);
      EXPECT_EQ(held.picture.levels, image);
      EXPECT_FALSE(held.picture.has_overlay());
    }
  }
}

TEST(HeldImage, AnUnfinishedLineAndLinesPastTheMostAreLeftOut) {
  std::vector<std::uint8_t> image = noise(10 * 6 + 4, 2);
  for (const std::size_t budget : {held_image_budget, std::size_t{30}}) {
    SCOPED_TRACE(budget);
    const held_image held = built(held_image_builder(10, 0, 5, budget), image, 3);
    const std::vector<std::uint8_t> five(image.begin(), image.begin() + 50);
    EXPECT_EQ(held.picture.levels, block_means(five, 10, 5, held.factor));
    EXPECT_EQ(held.picture.height, (5 + held.factor - 1) / held.factor);
  }
}

TEST(HeldImage, ReducedBlocksAreTheirMeansEdgesIncluded) {
  const struct {
    std::size_t length, lines, budget, factor;
  } rows[] = {
      {10, 10, 60, 4},  // blocks of 4 x 4, 4 x 2 at the right edge, 2 x 4 at the foot
      {7, 5, 20, 7},    // one block row, the last block 7 x 5
      {1000, 30, 10000, 3},
      {3, 1000, 1500, 2},
  };
  std::uint32_t seed = 10;
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.length << " x " << r.lines << " in " << r.budget);
    const std::vector<std::uint8_t> image = noise(r.length * r.lines, seed++);
    ASSERT_EQ(held_image_factor(r.length, r.lines, r.budget), r.factor);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, r.length + 1}) {
      const held_image held = built(held_image_builder(r.length, r.lines, 10000, r.budget), image,
                                    piece);
      EXPECT_EQ(held.factor, r.factor);
      EXPECT_EQ(held.picture.width, (r.length + r.factor - 1) / r.factor);
      EXPECT_EQ(held.picture.height, (r.lines + r.factor - 1) / r.factor);
      EXPECT_EQ(held.picture.levels, block_means(image, r.length, r.lines, r.factor));
    }
  }
}

TEST(HeldImage, MeansRoundHalvesUp) {
  // Blocks of 2 x 2: 0 0 0 2 is 0.5, 1 1 1 2 is 1.25, 255 255 255 254 is
  // 254.75, 3 3 3 4 is 3.25; then zeros.
  std::vector<std::uint8_t> image = {0, 0, 1, 1, 0, 2, 1, 2, 255, 255, 3, 3, 255, 254, 3, 4};
  image.resize(std::size_t{4} * 10);
  const held_image held = built(held_image_builder(4, 10, 10000, 35), image, 5);
  ASSERT_EQ(held.factor, 2u);
  EXPECT_EQ(held.picture.levels,
            (std::vector<std::uint8_t>{1, 1, 255, 3, 0, 0, 0, 0, 0, 0}));
}

// From a pipe, where the lines' number is not known: whole while the next
// line fits, then the factor that holds the most lines that can come, and
// what was held reduced by it exactly as if it had come reduced.
TEST(HeldImage, FromAPipeHeldWholeThenReducedExactly) {
  const std::size_t length = 20;
  const std::size_t most = 100;
  const std::size_t budget = 400;  // 20 lines whole
  const std::size_t k = held_image_factor(length, most, budget);
  ASSERT_EQ(k, 3u);  // 7 x (34 + 12) = 322; 2: 10 x (50 + 12) = 620
  for (const std::size_t lines : {std::size_t{20}, std::size_t{21}, std::size_t{23}, most}) {
    SCOPED_TRACE(lines);
    const std::vector<std::uint8_t> image = noise(length * lines, static_cast<std::uint32_t>(lines));
    held_image_builder builder(length, 0, most, budget);
    for (std::size_t at = 0; at < image.size(); at += 7) {
      builder.add(image.data() + at, std::min<std::size_t>(7, image.size() - at));
      EXPECT_LE(builder.memory(), budget);
    }
    const held_image held = builder.finish();
    const std::size_t factor = lines <= 20 ? 1 : k;
    EXPECT_EQ(held.factor, factor);
    EXPECT_EQ(held.picture.levels, block_means(image, length, lines, factor));
  }
}

}  // namespace
}  // namespace rawstretch
