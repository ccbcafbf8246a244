// SPDX-License-Identifier: MIT
// The dialogue on POSIX systems: answers read from a pipe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "dialogue.h"

namespace rawstretch {
namespace {

// Whatever follows the last answer in a pipe is left unread: an image sent
// on the same stream starts right after the byte that ends the last answer.
TEST(Dialogue, LeavesWhatFollowsTheAnswersInAPipeUnread) {
  const std::string answers_text = "/dev/stdin 4 out.raw 10 20\n";
  const std::string image("\n\x01\xFE\x80 \t\r\n", 8);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string all = answers_text + image;
  ASSERT_EQ(write(ends[1], all.data(), all.size()), static_cast<ssize_t>(all.size()));
  close(ends[1]);
  std::FILE* piped = fdopen(ends[0], "rb");
  ASSERT_NE(piped, nullptr);
  answer_reader answers(piped);
  std::FILE* console = std::tmpfile();
  (void)ask_files(answers, console);
  (void)ask_bounds(answers, console);
  (void)std::fclose(console);
  char rest[64];
  const ssize_t n = read(ends[0], rest, sizeof rest);
  EXPECT_EQ(std::string(rest, n > 0 ? static_cast<std::size_t>(n) : 0), image);
  (void)std::fclose(piped);
}

}  // namespace
}  // namespace rawstretch
