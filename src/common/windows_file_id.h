// SPDX-License-Identifier: MIT
// A Windows file's identity from what the system reports; plain arithmetic,
// built everywhere so that its tests run everywhere.
#ifndef RAWSTRETCH_WINDOWS_FILE_ID_H
#define RAWSTRETCH_WINDOWS_FILE_ID_H

#include <array>
#include <cstdint>
#include <optional>

#include "file_identity.h"

namespace rawstretch {

// From the volume serial, the 64-bit file index and, where given and not
// zero, the 128-bit file id (FileIdInfo bytes as stored), which ReFS needs;
// NTFS's is its index zero-extended, so both ways agree.
file_identity windows_file_identity(std::uint32_t volume_serial, std::uint64_t file_index,
                                    const std::optional<std::array<std::uint8_t, 16>>& file_id);

}  // namespace rawstretch

#endif
