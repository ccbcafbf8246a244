// SPDX-License-Identifier: MIT
// zlib streams (RFC 1950) for PNG data and kitty's compressed payloads:
// deflated by zlib where the build has it, else in stored blocks (RFC 1951,
// block type 0), which every reader inflates too.
#ifndef RAWSTRETCH_GRAPHICS_DEFLATE_H
#define RAWSTRETCH_GRAPHICS_DEFLATE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rawstretch {

// Whether append_zlib_stream compresses (the build has zlib).
bool zlib_compresses();

// Appends a zlib stream of the bytes to `out`: deflated at `level` (1, the
// fastest, to 9, the smallest) where zlib_compresses(), else as
// append_stored_zlib_stream does (zlib failing, which only a lack of
// memory makes it do, gives that too).
void append_zlib_stream(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size,
                        int level);

// Appends a zlib stream of the bytes in stored blocks of at most 65535
// bytes (one empty block for no bytes), with the header 78 01 and the
// Adler-32 of the bytes.
void append_stored_zlib_stream(std::vector<std::uint8_t>& out, const std::uint8_t* data,
                               std::size_t size);

}  // namespace rawstretch

#endif
