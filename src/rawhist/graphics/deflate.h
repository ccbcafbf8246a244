// SPDX-License-Identifier: MIT
// zlib streams (RFC 1950) for PNG data and kitty's compressed payloads,
// deflated by zlib.
#ifndef RAWSTRETCH_GRAPHICS_DEFLATE_H
#define RAWSTRETCH_GRAPHICS_DEFLATE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rawstretch {

// Appends a zlib stream of the bytes to `out`, deflated at `level` (1, the
// fastest, to 9, the smallest; others are clamped to that range). Throws
// std::bad_alloc where zlib has no memory for its state, and
// std::runtime_error, naming zlib's reason, where it fails otherwise; `out`
// is then as it was.
void append_zlib_stream(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size,
                        int level);

}  // namespace rawstretch

#endif
