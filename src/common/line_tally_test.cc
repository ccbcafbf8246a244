// SPDX-License-Identifier: MIT
#include "line_tally.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace rawstretch {
namespace {

// Each row: a line length, bytes read and skipped, and what follows.
TEST(LineTallyTest, LinesWholeBytesIgnoredBytesAndTheCap) {
  const struct {
    std::uint64_t line_length, read, skipped;
    std::uint64_t full_lines, whole_bytes, ignored, room;
  } rows[] = {
      {16, 0, 0, 0, 0, 0, 160000},
      {16, 15, 0, 0, 0, 15, 159985},
      {16, 16, 0, 1, 16, 0, 159984},
      {16, 33, 5, 2, 32, 6, 159967},
      {16, 160000, 0, 10000, 160000, 0, 0},
      {16, 160000, 70, 10000, 160000, 70, 0},
      {1, 10000, 5368699923ULL, 10000, 10000, 5368699923ULL, 0},
      // Line length 0: the cap of empty lines at once, every byte ignored.
      {0, 0, 0, 10000, 0, 0, 0},
      {0, 0, 770, 10000, 0, 770, 0},
      // The longest lines: the cap lies far beyond 32 bits.
      {2147483647, 4294967294ULL + 3, 0, 2, 4294967294ULL, 3, 21474836470000ULL - 4294967297ULL},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("line length " + std::to_string(row.line_length) + ", read " +
                 std::to_string(row.read) + ", skipped " + std::to_string(row.skipped));
    line_tally tally(row.line_length);
    tally.count_read(row.read);
    tally.count_skipped(row.skipped);
    EXPECT_EQ(tally.full_lines(), row.full_lines);
    EXPECT_EQ(tally.whole_line_bytes(), row.whole_bytes);
    EXPECT_EQ(tally.ignored_bytes(), row.ignored);
    EXPECT_EQ(tally.room(), row.room);
  }
}

TEST(LineTallyTest, WhatAFilesSizeVouchesFor) {
  const struct {
    std::uint64_t line_length, size, vouched;
  } rows[] = {
      {16, 0, 0},
      {16, 15, 0},
      {16, 16, 16},
      {16, 47, 32},
      {16, 160000, 160000},
      {16, 160017, 160000},
      {0, 5000, 0},
      {300001, 900002, 600002},
      {1, 5368709123ULL, 10000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("line length " + std::to_string(row.line_length) + ", size " +
                 std::to_string(row.size));
    EXPECT_EQ(line_tally(row.line_length).vouched_by(row.size), row.vouched);
  }
}

// The bytes of a piece that end where a line ends, from the piece's start.
TEST(LineTallyTest, WholeBytesOfAPiece) {
  const struct {
    std::uint64_t line_length, start;
    std::size_t size, whole;
  } rows[] = {
      {10, 0, 0, 0},
      {10, 0, 9, 0},
      {10, 0, 10, 10},
      {10, 0, 25, 20},
      {10, 5, 4, 0},
      {10, 5, 5, 5},
      {10, 5, 10, 5},
      {10, 12, 30, 28},
      {10, 20, 10, 10},
      {0, 0, 100, 0},
      {300001, 262144, 262144, 37857},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("line length " + std::to_string(row.line_length) + ", bytes " +
                 std::to_string(row.start) + " + " + std::to_string(row.size));
    EXPECT_EQ(line_tally(row.line_length).bytes_up_to_last_line_end(row.start, row.size), row.whole);
  }
}

// A file changed only if it ended short of its size at opening and says so.
TEST(LineTallyTest, ChangeCheck) {
  const struct {
    std::uint64_t read, size_at_open, size_now;
    bool changed;
  } rows[] = {
      {5, 10, 5, true},        // cut shorter while read
      {5, 10, 0, true},        // emptied
      {5, 4096, 4096, false},  // /sys: reports a page it does not hold
      {10, 10, 5, false},      // read in full before the cut
      {5, 0, 0, false},        // /proc: reports nothing
      {5, 10, 20, false},      // grew again
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.read) + " read of " + std::to_string(row.size_at_open) +
                 ", now " + std::to_string(row.size_now));
    EXPECT_EQ(shrank(row.read, row.size_at_open, row.size_now), row.changed);
  }
}

}  // namespace
}  // namespace rawstretch
