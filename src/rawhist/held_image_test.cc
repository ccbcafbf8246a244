// SPDX-License-Identifier: MIT
#include "held_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "failure.h"
#include "graphics_test_support.h"
#include "scratch_file_test_support.h"

namespace rawstretch {
namespace {

using test::noise_bytes;

// The bytes added in pieces of `piece` bytes (the last piece what is left).
std::optional<held_image> built(held_image_builder builder, const std::vector<std::uint8_t>& bytes,
                                std::size_t piece) {
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    builder.add(bytes.data() + at, std::min(piece, bytes.size() - at));
  }
  return builder.finish();
}

// The held image's rows, read from the top down.
std::vector<std::uint8_t> pixels_of(const held_image& held) {
  std::vector<std::uint8_t> out;
  held_image::rows rows(held);
  for (std::size_t y = 0; y < held.height(); ++y) {
    const std::uint8_t* row = rows.row(y);
    out.insert(out.end(), row, row + held.width());
  }
  return out;
}

TEST(HeldImage, WholeWhereItFitsFromPiecesOfAnySize) {
  const std::vector<std::uint8_t> image = noise_bytes(std::size_t{17} * 9, 1);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{17}, image.size()}) {
    for (const std::uint64_t expected : {std::uint64_t{9}, std::uint64_t{0}}) {
      SCOPED_TRACE(testing::Message() << "pieces of " << piece << ", lines known: " << expected);
      const std::optional<held_image> held =
          built(held_image_builder(17, expected, 10000, nullptr), image, piece);
      ASSERT_TRUE(held);
      EXPECT_TRUE(held->in_memory());
      EXPECT_EQ(held->width(), 17u);
      EXPECT_EQ(held->height(), 9u);
      EXPECT_EQ(pixels_of(*held), image);
    }
  }
}

// In memory or read again from the file, the same lines.
TEST(HeldImage, AnUnfinishedLineAndLinesPastTheMostAreLeftOut) {
  const std::vector<std::uint8_t> image = noise_bytes(10 * 6 + 4, 2);
  const scratch_file file(image);
  input_file in(file.name());
  const std::vector<std::uint8_t> five(image.begin(), image.begin() + 50);
  for (const std::size_t budget : {held_image_budget, std::size_t{30}}) {
    SCOPED_TRACE(budget);
    const std::optional<held_image> held =
        built(held_image_builder(10, 6, 5, &in, budget), image, 3);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->in_memory(), budget == held_image_budget);
    EXPECT_EQ(held->height(), 5u);
    EXPECT_EQ(pixels_of(*held), five);
  }
}

// Past the budget a file is read again, whether its size said so from the
// start or it grew past it; a pipe gives nothing, and neither takes more
// memory than the budget meanwhile.
TEST(HeldImage, PastTheBudgetReadAgainFromTheFileOrNothing) {
  const std::size_t length = 20;
  const std::size_t budget = 400;  // 20 lines whole
  const struct {
    const char* what;
    std::size_t lines;
    std::uint64_t expected;
    bool file, in_memory, held;
  } rows[] = {
      {"a file that fits", 20, 20, true, true, true},
      {"a file one line over", 21, 21, true, false, true},
      {"a file that grew past it", 40, 10, true, false, true},
      {"a pipe that fits", 20, 0, false, true, true},
      {"a pipe one line over", 21, 0, false, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::vector<std::uint8_t> image =
        noise_bytes(length * r.lines, static_cast<std::uint32_t>(r.lines));
    const scratch_file file(image);
    input_file in(file.name());
    held_image_builder builder(length, r.expected, 10000, r.file ? &in : nullptr, budget);
    for (std::size_t at = 0; at < image.size(); at += 7) {
      builder.add(image.data() + at, std::min<std::size_t>(7, image.size() - at));
      EXPECT_LE(builder.memory(), budget);
    }
    const std::optional<held_image> held = builder.finish();
    ASSERT_EQ(held.has_value(), r.held);
    if (!held) continue;
    EXPECT_EQ(held->in_memory(), r.in_memory);
    EXPECT_EQ(held->height(), r.lines);
    EXPECT_EQ(pixels_of(*held), image);
  }
}

// Fitting a line takes memory for each of its pixels: a line longer than
// the longest held gives no image, from a file as from a pipe.
TEST(HeldImage, ALineLongerThanTheLongestGivesNone) {
  for (const std::uint64_t length : {held_longest_line, held_longest_line + 1}) {
    SCOPED_TRACE(length);
    const std::vector<std::uint8_t> image = noise_bytes(static_cast<std::size_t>(length), 8);
    const scratch_file file(image);
    input_file in(file.name());
    for (input_file* from : {&in, static_cast<input_file*>(nullptr)}) {
      held_image_builder builder(length, from != nullptr ? 1 : 0, 10000, from);
      builder.add(image.data(), image.size());
      const std::optional<held_image> held = builder.finish();
      EXPECT_EQ(held.has_value(), length == held_longest_line);
    }
  }
}

// Standard input can be a file that an earlier program left partly read:
// the image is read again from where it started.
TEST(HeldImage, ReadAgainFromWhereTheImageStarted) {
  const std::vector<std::uint8_t> image = noise_bytes(std::size_t{12} * 10, 6);
  std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7};
  bytes.insert(bytes.end(), image.begin(), image.end());
  const scratch_file file(bytes);
  input_file in(file.name());
  std::uint8_t before[7];
  ASSERT_EQ(in.read_some(before, sizeof before), sizeof before);
  held_image_builder builder(12, 10, 10000, &in, 50);
  builder.add(image.data(), image.size());
  const std::optional<held_image> held = builder.finish();
  ASSERT_TRUE(held);
  ASSERT_FALSE(held->in_memory());
  EXPECT_EQ(pixels_of(*held), image);
}

// Rows read again a few at a time, in any order (a zoomed picture starts
// anywhere), each as the file holds it; a file cut short since is a
// failure, not a picture of whatever the buffer held.
TEST(HeldImage, RowsReadAgainInBlocksAnywhereAndAShorterFileFails) {
  const std::size_t length = 30;
  const std::size_t lines = 50;
  const std::vector<std::uint8_t> image = noise_bytes(length * lines, 5);
  const scratch_file file(image);
  input_file in(file.name());
  for (const std::size_t block : {std::size_t{1}, std::size_t{70}, std::size_t{1} << 20}) {
    SCOPED_TRACE(block);
    const held_image held(in, 0, length, lines, block);
    held_image::rows rows(held);
    for (const std::size_t y : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{49},
                                std::size_t{3}, std::size_t{17}, std::size_t{16}}) {
      const std::uint8_t* row = rows.row(y);
      EXPECT_EQ(
          std::vector<std::uint8_t>(row, row + length),
          std::vector<std::uint8_t>(image.begin() + static_cast<std::ptrdiff_t>(y * length),
                                    image.begin() + static_cast<std::ptrdiff_t>((y + 1) * length)))
          << "row " << y;
    }
  }
  file.cut_to(length * 40 + 5);
  const held_image held(in, 0, length, lines, length);  // a row at a time
  held_image::rows rows(held);
  EXPECT_NO_THROW(rows.row(39));
  EXPECT_THROW(rows.row(40), failure);
}

}  // namespace
}  // namespace rawstretch
