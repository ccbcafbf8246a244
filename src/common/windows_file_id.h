// SPDX-License-Identifier: MIT
// How a file on Windows is told apart from every other: what the system
// reports of it, made into a file_identity. Plain arithmetic, built on every
// platform so that its tests run everywhere.
#ifndef RAWSTRETCH_WINDOWS_FILE_ID_H
#define RAWSTRETCH_WINDOWS_FILE_ID_H

#include <array>
#include <cstdint>
#include <optional>

#include "file_identity.h"

namespace rawstretch {

// The identity of a file from its volume's serial number, its 64-bit file
// index (GetFileInformationByHandle) and, where the volume gives one, its
// 128-bit file id (FileIdInfo, as stored: the low half first, each half
// little-endian). The 128-bit id is used when given and not all zeros (a
// file system without such ids reports zeros): ReFS ids do not fit in 64
// bits, and two files may share the low half. NTFS's 128-bit id is its
// index, zero-extended, so that either way gives one file the same identity.
file_identity windows_file_identity(std::uint32_t volume_serial, std::uint64_t file_index,
                                    const std::optional<std::array<std::uint8_t, 16>>& file_id);

}  // namespace rawstretch

#endif
