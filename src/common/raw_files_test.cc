// SPDX-License-Identifier: MIT
#include "raw_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "failure.h"

namespace rawstretch {
namespace {

// The output must be known to differ from the input: equal identities and
// identities the system could not read are both refused.
TEST(SameFileCheckTest, RefusesTheInputAndFailsClosed) {
  const file_identity a{7, 42};
  const file_identity same_as_a{7, 42};
  const file_identity other_inode{7, 43};
  const file_identity other_device{8, 42};
  const std::optional<file_identity> unknown;
  const std::string unknown_input =
      "cannot create output file 'out.raw': cannot tell whether it is the input file 'in.raw' "
      "(the system did not identify the input); refusing to overwrite it";
  const std::string unknown_output =
      "cannot create output file 'out.raw': cannot tell whether it is the input file 'in.raw' "
      "(the system did not identify it); refusing to overwrite it";
  const struct {
    std::optional<file_identity> input, output;
    int status;  // 0: accepted
    std::string message;
  } rows[] = {
      {a, other_inode, 0, ""},
      {a, other_device, 0, ""},
      {a, same_as_a, exit_bad_answer,
       "output file 'out.raw': is the same file as the input file 'in.raw'; refusing to "
       "overwrite it"},
      {unknown, a, exit_io_error, unknown_input},
      {a, unknown, exit_io_error, unknown_output},
      {unknown, unknown, exit_io_error, unknown_input},
      // All zeros is an identity like any other once the system gave it.
      {file_identity{0, 0}, file_identity{0, 0}, exit_bad_answer,
       "output file 'out.raw': is the same file as the input file 'in.raw'; refusing to "
       "overwrite it"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    try {
      check_output_is_not_input(row.input, row.output, "in.raw", "out.raw");
      EXPECT_EQ(row.status, 0);
    } catch (const failure& f) {
      EXPECT_EQ(f.status(), row.status);
      EXPECT_EQ(f.message(), row.message);
    }
  }
}

}  // namespace
}  // namespace rawstretch
