// SPDX-License-Identifier: MIT
#include "failure.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "entry_point.h"

namespace rawstretch {
namespace {

// Whatever a run throws ends as one line on standard error and a status.
TEST(RunToolTest, EveryFailureBecomesOneLineAndAStatus) {
  const struct {
    void (*body)();
    int status;
    std::string line;
  } rows[] = {
      {[] {}, exit_success, ""},
      {[] { throw answer_failure("line length", "'x' is bad"); }, exit_bad_answer,
       "tool: line length: 'x' is bad\n"},
      {[] { throw std::bad_alloc(); }, exit_io_error, "tool: memory: out of memory\n"},
      {[] { throw std::length_error("vector::reserve"); }, exit_io_error,
       "tool: internal error: vector::reserve\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_tool("tool", row.body), row.status);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), row.line);
  }
}

}  // namespace
}  // namespace rawstretch
