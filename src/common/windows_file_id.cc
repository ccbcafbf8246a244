// SPDX-License-Identifier: MIT
#include "windows_file_id.h"

namespace rawstretch {

namespace {

// Starts from the volume serial and file index, then lets a non-zero 128-bit id replace the index.
std::uint64_t little_endian_64(const std::uint8_t* bytes) {
  std::uint64_t value = 0;
  // Runs from the last byte down, leaving bytes[0] lowest: 34 12 and six zeros give 0x1234.
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

file_identity windows_file_identity(std::uint32_t volume_serial, std::uint64_t file_index,
                                    const std::optional<std::array<std::uint8_t, 16>>& file_id) {
  file_identity identity{volume_serial, file_index, 0};
  if (file_id) {
    const std::uint64_t low = little_endian_64(file_id->data());
    const std::uint64_t high = little_endian_64(file_id->data() + 8);
    // Either half suffices, so an id with a zero low half still counts.
    if (low != 0 || high != 0) {
      identity.inode = low;
      identity.inode_high = high;
    }
  }
  return identity;
}

}  // namespace rawstretch
