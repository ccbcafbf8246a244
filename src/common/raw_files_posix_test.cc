// SPDX-License-Identifier: MIT
// The input files on POSIX systems: what a pipe gives past the line cap.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "line_reader.h"
#include "raw_files.h"
#include "skip_rest_test_support.h"

namespace rawstretch {
namespace {

// A stream past the cap is only asked whether it has ended by now: bytes
// still coming, or a writer still there, may never end, and are not read on
// or waited for.
TEST(SkipRestTest, AStreamIsCountedOnlyWhereItHasEnded) {
  const struct {
    std::size_t size;
    bool writer_closed;
    bool end_known;
  } rows[] = {{10000, true, true}, {10003, true, false}, {10000, false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.size) +
                 (row.writer_closed ? " bytes, closed" : " bytes, open"));
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::vector<char> bytes(row.size, 'x');
    ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (row.writer_closed) close(ends[1]);
    {
      input_file in("/dev/fd/" + std::to_string(ends[0]));
      const rest_count rest = read_then_skip(in, 1);
      EXPECT_EQ(rest.end_known, row.end_known);
      EXPECT_EQ(rest.ignored, 0u);
    }
    close(ends[0]);
    if (!row.writer_closed) close(ends[1]);
  }
}

}  // namespace
}  // namespace rawstretch
