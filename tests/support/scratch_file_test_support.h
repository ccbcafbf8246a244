// SPDX-License-Identifier: MIT
// Tests' own files: a new file in the temporary folder, holding the bytes
// given, removed at the end of the test.
#ifndef RAWSTRETCH_SCRATCH_FILE_TEST_SUPPORT_H
#define RAWSTRETCH_SCRATCH_FILE_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "file_system.h"

namespace rawstretch {

class scratch_file {
 public:
  // A name no other file has (created new, so that runs side by side never
  // share one), holding `bytes`.
  explicit scratch_file(const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    int fd = -1;
    for (int n = 0; fd < 0 && n < 1000; ++n) {
      name_ = (folder / ("rawhist-scratch-" + test + "-" + std::to_string(n))).string();
      fd = open_file(name_, open_mode::create_new);
    }
    EXPECT_GE(fd, 0) << "no new file in " << folder;
    if (fd < 0) return;
    EXPECT_EQ(write_fully(fd, bytes.data(), bytes.size()), bytes.size());
    EXPECT_EQ(close_fd(fd), 0);
  }
  ~scratch_file() {
    std::error_code ignored;
    std::filesystem::remove(name_, ignored);
  }
  scratch_file(const scratch_file&) = delete;
  scratch_file& operator=(const scratch_file&) = delete;

  const std::string& name() const { return name_; }
  // Cuts the file to `size` bytes.
  void cut_to(std::uint64_t size) const { std::filesystem::resize_file(name_, size); }

 private:
  std::string name_;
};

}  // namespace rawstretch

#endif
