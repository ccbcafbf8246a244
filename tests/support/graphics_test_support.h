// SPDX-License-Identifier: MIT
// What the unit tests share: pictures and bytes of noise, and readers of
// what the graphics encoders write, decoded back independently of them
// (zlib's inflate for the zlib streams).
#ifndef RAWSTRETCH_GRAPHICS_TEST_SUPPORT_H
#define RAWSTRETCH_GRAPHICS_TEST_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "picture.h"

namespace rawstretch {
namespace test {

// `size` bytes from a fixed generator (the engine's own output, the same
// with every standard library).
std::vector<std::uint8_t> noise_bytes(std::size_t size, std::uint32_t seed);

// A picture whose levels are noise_bytes(width * height, seed) and, with
// `overlay`, marks of all three classes from the same generator.
grey_picture noise(std::size_t width, std::size_t height, std::uint32_t seed, bool overlay);

// Each of these records a test failure (GoogleTest's ADD_FAILURE) for what
// it cannot read and returns what it could.

// A zlib stream's bytes, inflated by zlib, which checks its header and
// Adler-32; nothing may follow the stream.
std::vector<std::uint8_t> inflate(const std::vector<std::uint8_t>& stream);

std::vector<std::uint8_t> decode_base64(const std::string& text);

struct decoded_png {
  std::size_t width = 0;
  std::size_t height = 0;
  int colour_type = -1;
  std::size_t channels = 0;
  // Row by row, `channels` bytes each; a palette image's as RGB (3).
  std::vector<std::uint8_t> pixels;
  std::vector<std::string> chunks;  // the chunk types in order
  std::vector<int> filters;         // each row's filter type
};

// Signature, chunk lengths and CRCs, IHDR (8 bits, grey, RGB or palette,
// no interlace), the IDAT data inflated and unfiltered (all five filters),
// a palette image's indices looked up in its PLTE.
decoded_png decode_png(const std::vector<std::uint8_t>& png);

// One kitty graphics command: ESC _ G keys ; payload ESC backslash.
struct kitty_command {
  std::map<std::string, std::string> keys;
  std::string payload;
};

// The commands of `text`, which must hold nothing else.
std::vector<kitty_command> kitty_commands(const std::string& text);

// A sixel image as a terminal draws it: each pixel's colour register (-1
// where none is drawn), and the colours defined, in percent.
struct decoded_sixel {
  std::vector<int> parameters;  // of the DCS, before q
  std::vector<int> raster;      // the raster attributes, "Pan;Pad;Ph;Pv
  std::size_t width = 0;        // the raster attributes' size
  std::size_t height = 0;
  std::map<int, std::vector<int>> colours;  // register: {r, g, b} percent
  std::vector<int> registers;               // width * height
  std::size_t drawn_beyond = 0;             // pixels drawn outside the raster size
  int commands_before_raster = 0;           // anything before the raster attributes
};

// The one sixel image that `text` holds, and nothing else.
decoded_sixel decode_sixel(const std::string& text);

// The bytes of a string, and a string of bytes.
std::vector<std::uint8_t> bytes_of(const std::string& text);
std::string text_of(const std::vector<std::uint8_t>& bytes);

}  // namespace test
}  // namespace rawstretch

#endif
