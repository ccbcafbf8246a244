// SPDX-License-Identifier: MIT
#include "windows_file_id.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>

namespace rawstretch {
namespace {

// A 128-bit file id as FileIdInfo stores it: the low half first, each half
// little-endian.
std::array<std::uint8_t, 16> stored_id(std::uint64_t low, std::uint64_t high) {
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < 8; ++i) {
    bytes[i] = static_cast<std::uint8_t>(low >> (8 * i));
    bytes[8 + i] = static_cast<std::uint8_t>(high >> (8 * i));
  }
  return bytes;
}

// wine keeps its files on the host's file system, which has 64-bit inode
// numbers: ReFS, whose ids need all 128 bits, is shown here only.
TEST(WindowsFileIdTest, OneFileOneIdentityAndTwoFilesTwo) {
  const std::uint32_t volume = 0x5EA1ED00;
  const std::uint64_t index = 0x0003000000001234;  // NTFS: sequence 3, record 0x1234
  const std::optional<std::array<std::uint8_t, 16>> no_id;
  const file_identity by_index = windows_file_identity(volume, index, no_id);
  const struct {
    const char* what;
    file_identity a, b;
    bool same;
  } rows[] = {
      {"NTFS: the 128-bit id is the index zero-extended, so either call gives one identity",
       by_index, windows_file_identity(volume, index, stored_id(index, 0)), true},
      {"a file system without 128-bit ids reports zeros: the index stands", by_index,
       windows_file_identity(volume, index, stored_id(0, 0)), true},
      {"ReFS: ids that differ only in the upper half are two files, though their 64-bit "
       "indexes are the same",
       windows_file_identity(volume, 0x77, stored_id(0x1234, 0x1)),
       windows_file_identity(volume, 0x77, stored_id(0x1234, 0x2)), false},
      {"ReFS: one file, the same id twice",
       windows_file_identity(volume, 0x77, stored_id(0x1234, 0x9)),
       windows_file_identity(volume, 0x78, stored_id(0x1234, 0x9)), true},
      {"the same id on two volumes is two files",
       windows_file_identity(volume, index, stored_id(index, 0x5)),
       windows_file_identity(volume + 1, index, stored_id(index, 0x5)), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.a == row.b, row.same);
  }
}

}  // namespace
}  // namespace rawstretch
