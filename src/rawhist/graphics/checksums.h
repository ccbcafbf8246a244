// SPDX-License-Identifier: MIT
// The checksums of PNG and zlib streams: CRC-32 (the ISO-HDLC one, as PNG
// chunks carry it) and Adler-32.
#ifndef RAWSTRETCH_GRAPHICS_CHECKSUMS_H
#define RAWSTRETCH_GRAPHICS_CHECKSUMS_H

#include <cstddef>
#include <cstdint>

namespace rawstretch {

// The CRC-32 of the bytes after those whose CRC-32 is `crc` (0 for none).
std::uint32_t crc32_update(std::uint32_t crc, const std::uint8_t* data, std::size_t size);

// The Adler-32 of the bytes after those whose Adler-32 is `adler` (1 for none).
std::uint32_t adler32_update(std::uint32_t adler, const std::uint8_t* data, std::size_t size);

}  // namespace rawstretch

#endif
