// SPDX-License-Identifier: MIT
#include "raw_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "line_reader.h"
#include "process_id.h"
#include "skip_rest_test_support.h"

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

namespace fs = std::filesystem;

// A file of `size` bytes of the test's own, named for the process, so that
// runs side by side (two build folders) never share it.
class ScratchFile {
 public:
  explicit ScratchFile(std::uint64_t size)
      : path_(fs::temp_directory_path() /
              ("rawstretch-files-" + std::to_string(test::process_id()) + "-" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(size))) {
    std::ofstream(path_, std::ios::binary).write("", 0);
    fs::resize_file(path_, size);
  }
  ~ScratchFile() { fs::remove(path_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  std::string name() const { return path_.string(); }

 private:
  fs::path path_;
};

// The bytes past the cap of a regular file are counted from its size, the
// last of them read to be sure it holds them; one byte left is counted like
// any other number.
TEST(SkipRestTest, CountsWhatARegularFileHoldsPastTheCap) {
  const struct {
    std::int32_t line_length;
    std::uint64_t size;
    std::uint64_t ignored;
  } rows[] = {
      {1, 9999, 0},
      {1, 10000, 0},
      {1, 10001, 1},
      {1, 10002, 2},
      {1, 5010000, 5000000},
      {3, 29999, 2},
      {3, 30001, 1},
      {3, 30000 + 262144, 262144},
      // A line length of 0 reads no line: every byte is past the cap.
      {0, 5000, 5000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE("line length " + std::to_string(row.line_length) + ", " +
                 std::to_string(row.size) + " bytes");
    const ScratchFile file(row.size);
    input_file in(file.name());
    const rest_count rest = read_then_skip(in, row.line_length);
    EXPECT_TRUE(rest.end_known);
    EXPECT_EQ(rest.ignored, row.ignored);
  }
}

}  // namespace
}  // namespace rawstretch
