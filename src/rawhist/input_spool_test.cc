// SPDX-License-Identifier: MIT
#include "input_spool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_system.h"
#include "graphics_test_support.h"
#include "held_image.h"

namespace rawstretch {
namespace {

constexpr std::size_t width = 13;
constexpr std::size_t budget = 100;  // under 8 lines held in memory

// The image of a pipe (no file to read again) passed through the spool and
// the builder in pieces of `piece` bytes, as the pass does.
std::optional<held_image> passed(const std::vector<std::uint8_t>& bytes, std::size_t piece,
                                 input_spool& spool) {
  held_image_builder builder(width, 0, 10000, spool.file(), budget);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::size_t n = std::min(piece, bytes.size() - at);
    spool.add(bytes.data() + at, n);
    builder.add(bytes.data() + at, n);
  }
  return finish_with_spool(builder, &spool);
}

std::vector<std::uint8_t> pixels_of(const held_image& held) {
  std::vector<std::uint8_t> out;
  held_image::rows rows(held);
  for (std::size_t y = 0; y < held.height(); ++y) {
    const std::uint8_t* row = rows.row(y);
    out.insert(out.end(), row, row + held.width());
  }
  return out;
}

TEST(InputSpool, APipeTooLargeToHoldIsReadAgainFromItsCopy) {
  // 40 lines and 5 bytes of a line never finished, which is not shown.
  const std::vector<std::uint8_t> image = test::noise_bytes(width * 40 + 5, 1);
  const std::vector<std::uint8_t> lines(image.begin(), image.begin() + width * 40);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, image.size()}) {
    SCOPED_TRACE(testing::Message() << "pieces of " << piece);
    input_spool spool("-");
    ASSERT_TRUE(spool.complete()) << spool.why();
    const std::optional<held_image> held = passed(image, piece, spool);
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->in_memory());
    EXPECT_EQ(held->height(), 40u);
    EXPECT_EQ(pixels_of(*held), lines);
    EXPECT_EQ(spool.why(), "");
  }
}

TEST(InputSpool, AnImageHeldInMemoryLetsItsCopyGo) {
  const std::vector<std::uint8_t> image = test::noise_bytes(width * 5, 2);
  input_spool spool("-");
  const std::optional<held_image> held = passed(image, 10, spool);
  ASSERT_TRUE(held);
  EXPECT_TRUE(held->in_memory());
  EXPECT_EQ(pixels_of(*held), image);
  ASSERT_NE(spool.file(), nullptr);
  EXPECT_EQ(spool.file()->size_now(), 0u);
}

int no_temporary_file(std::string& folder) {
  folder = "/scratch";
  errno = ENOSPC;
  return -1;
}

TEST(InputSpool, WithoutACopyALargePipeHasNoHeldImageAndASmallOneIsHeld) {
  spool_calls calls;
  calls.create = no_temporary_file;
  input_spool spool("-", calls);
  EXPECT_EQ(spool.file(), nullptr);
  EXPECT_FALSE(spool.complete());
  EXPECT_EQ(spool.why(),
            "cannot create a temporary file in '/scratch': " + file_error_text(ENOSPC));
  EXPECT_EQ(spool.cause(), file_error_text(ENOSPC));
  EXPECT_FALSE(passed(test::noise_bytes(width * 40, 3), 64, spool));
  input_spool again("-", calls);
  const std::vector<std::uint8_t> small = test::noise_bytes(width * 5, 4);
  const std::optional<held_image> held = passed(small, 64, again);
  ASSERT_TRUE(held);
  EXPECT_EQ(pixels_of(*held), small);
}

// Writes up to 100 bytes in all, then half of what is asked, then nothing,
// as a disk that fills up does.
std::size_t written_so_far = 0;
std::size_t writes_after_the_fault = 0;
bool fault_met = false;

std::size_t filling_write(int fd, const void* data, std::size_t size) {
  if (fault_met) ++writes_after_the_fault;
  if (fault_met || written_so_far + size > 100) {
    fault_met = true;
    const std::size_t n = write_fully(fd, data, size / 2);
    written_so_far += n;
    errno = ENOSPC;
    return n;
  }
  written_so_far += write_fully(fd, data, size);
  return size;
}

TEST(InputSpool, AShortWriteEndsTheCopyAndSaysWhy) {
  spool_calls calls;
  calls.write = filling_write;
  for (const std::size_t piece : {std::size_t{7}, std::size_t{64}}) {
    SCOPED_TRACE(testing::Message() << "pieces of " << piece);
    written_so_far = writes_after_the_fault = 0;
    fault_met = false;
    input_spool spool("-", calls);
    ASSERT_TRUE(spool.complete()) << spool.why();
    // Read from a copy cut short, the picture would fail or be wrong: none.
    EXPECT_FALSE(passed(test::noise_bytes(width * 40, 5), piece, spool));
    EXPECT_TRUE(fault_met);
    EXPECT_EQ(writes_after_the_fault, 0u);
    EXPECT_FALSE(spool.complete());
    EXPECT_EQ(spool.why().rfind("cannot write a temporary file in '", 0), 0u) << spool.why();
    EXPECT_EQ(spool.cause(), file_error_text(ENOSPC));
    // What was written is let go.
    ASSERT_NE(spool.file(), nullptr);
    EXPECT_EQ(spool.file()->size_now(), 0u);
  }
}

}  // namespace
}  // namespace rawstretch
