// SPDX-License-Identifier: MIT
// A picture as a PNG file: 8-bit grey (colour type 0); with an overlay that
// marks pixels, 8-bit palette indices (type 3) for its greys and the
// clipped pixels' colours, or 8-bit RGB (type 2) where more than 256
// colours show.
#ifndef RAWSTRETCH_GRAPHICS_PNG_WRITER_H
#define RAWSTRETCH_GRAPHICS_PNG_WRITER_H

#include <cstdint>
#include <vector>

#include "picture.h"

namespace rawstretch {

// The zlib level the terminal pictures are compressed at: the fastest,
// since a frame is sent once and soon replaced.
constexpr int picture_zlib_level = 1;

// The PNG of `picture` (sides 1 to 2^31 - 1): signature, IHDR, a PLTE of
// 256 entries for a palette image, one IDAT of the rows all with one filter
// (none, sub, up or average: the one whose bytes have the least entropy
// over a sample of the rows), deflated at `zlib_level` with zlib's run
// strategy
// (failing as append_zlib_stream does), and IEND. No other chunk: no gamma,
// no colour space, the levels as they are.
std::vector<std::uint8_t> encode_png(const grey_picture& picture,
                                     int zlib_level = picture_zlib_level);

// The same appended to `out`. Its working memory is kept for the thread
// and reused, so that a redraw of the same size allocates nothing new but
// what `out` lacks.
void append_png(std::vector<std::uint8_t>& out, const grey_picture& picture,
                int zlib_level = picture_zlib_level);

// The picture's pixels as the terminal is to show them, row by row: one
// byte of grey each, or with an overlay three (red, green, blue).
std::vector<std::uint8_t> shown_pixels(const grey_picture& picture);

}  // namespace rawstretch

#endif
