// SPDX-License-Identifier: MIT
#include "text_columns.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace rawstretch {
namespace {

// Runs each row through columns_taken once, checking the columns returned and the bytes read
// together.
TEST(ColumnsTaken, CharactersLessEscapesAndUtf8ContinuationBytesUpToTheMost) {
  const std::string block = "\xe2\x96\x80";  // U+2580, three bytes
  // Eleven bytes that take no column: with the three of `block` and a four-byte reset they make
  // the 18 read in the fourth row.
  const std::string grey = "\x1b[38;5;237m";
  const struct {
    const char* name;
    std::string line;
    std::size_t most;
    std::size_t columns;
    std::size_t read;
  } rows[] = {
      {"plain characters", "abc", SIZE_MAX, 3, 3},
      {"no character", "", SIZE_MAX, 0, 0},
      {"a block a column", block + block, SIZE_MAX, 2, 6},
      {"colour escapes take none", grey + block + "\x1b[0m", SIZE_MAX, 1, 18},
      {"cut at the most", "abcd", 2, 2, 2},
      {"the escapes before the next character read with the cut", "a\x1b[0m" + block, 1, 1, 5},
      {"none wanted: only the escapes before the first", "\x1b[K" + block, 0, 0, 3},
      {"fewer than the most", block + "b", 5, 2, 4},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // A value that no row expects, so a call that left `read` alone would fail.
    std::size_t read = 99;
    EXPECT_EQ(columns_taken(r.line.data(), r.line.size(), r.most, &read), r.columns);
    EXPECT_EQ(read, r.read);
  }
}

}  // namespace
}  // namespace rawstretch
