// SPDX-License-Identifier: MIT
// zlib streams (RFC 1950) for PNG data and kitty's compressed payloads,
// deflated by zlib.
#ifndef RAWSTRETCH_GRAPHICS_DEFLATE_H
#define RAWSTRETCH_GRAPHICS_DEFLATE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rawstretch {

// How deflate looks for repeats: anywhere in the last 32 KiB (zlib's
// default), or only runs of the byte before (Z_RLE, no hash of strings:
// about twice as fast on a filtered picture, and as small on one with noise).
enum class zlib_strategy { general, runs };

// Appends a zlib stream of the bytes to `out`, deflated at `level` (1, the
// fastest, to 9, the smallest; others are clamped to that range) with
// `strategy`. Throws
// std::bad_alloc where zlib has no memory for its state, and
// std::runtime_error, naming zlib's reason, where it fails otherwise; `out`
// is then as it was.
void append_zlib_stream(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size,
                        int level, zlib_strategy strategy = zlib_strategy::general);

}  // namespace rawstretch

#endif
