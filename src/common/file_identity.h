// SPDX-License-Identifier: MIT
// What tells one file from another, whatever name reaches it (links, "./"
// spellings, 8.3 names).
#ifndef RAWSTRETCH_FILE_IDENTITY_H
#define RAWSTRETCH_FILE_IDENTITY_H

#include <cstdint>

namespace rawstretch {

struct file_identity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t inode_high = 0;  // the upper half of a 128-bit file id (Windows)
  bool operator==(const file_identity& other) const {
    return device == other.device && inode == other.inode && inode_high == other.inode_high;
  }
};

// Whether two open files are the same file, where the system may tell only
// part of what identifies them.
enum class same_file { no, yes, cannot_tell };

}  // namespace rawstretch

#endif
