// SPDX-License-Identifier: MIT
#include "png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

#include "deflate.h"

namespace rawstretch {

namespace {

void append_be32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// Starts a chunk: its length (set by end_chunk) and type. Returns where the
// chunk starts.
std::size_t begin_chunk(std::vector<std::uint8_t>& out, const char (&type)[5]) {
  const std::size_t start = out.size();
  append_be32(out, 0);
  out.insert(out.end(), type, type + 4);
  return start;
}

// Sets the length of the chunk begun at `start` and appends its CRC.
void end_chunk(std::vector<std::uint8_t>& out, std::size_t start) {
  const std::size_t length = out.size() - start - 8;
  for (int i = 0; i < 4; ++i) {
    out[start + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
  }
  append_be32(out, static_cast<std::uint32_t>(crc32_z(0, out.data() + start + 4, length + 4)));
}

// The three bytes each overlay class and level show: [class][level].
struct colour_table {
  std::array<std::array<rgb_colour, 256>, 3> colour{};
  colour_table() {
    for (std::size_t c = 0; c < 3; ++c) {
      for (std::size_t level = 0; level < 256; ++level) {
        colour[c][level] =
            shown_colour(static_cast<std::uint8_t>(level), static_cast<overlay_class>(c));
      }
    }
  }
};

const colour_table& colours() {
  static const colour_table table;
  return table;
}

}  // namespace

namespace {

// What shown_pixels gives, in `rgb` (levels as they are where there is no
// overlay: `pixels` then points at them).
const std::uint8_t* shown_into(const grey_picture& picture, std::vector<std::uint8_t>& rgb) {
  if (!picture.has_overlay()) return picture.levels.data();
  const colour_table& table = colours();
  rgb.resize(picture.levels.size() * 3);
  for (std::size_t i = 0; i < picture.levels.size(); ++i) {
    const rgb_colour c =
        table.colour[static_cast<std::size_t>(picture.overlay[i])][picture.levels[i]];
    rgb[3 * i] = c.red;
    rgb[3 * i + 1] = c.green;
    rgb[3 * i + 2] = c.blue;
  }
  return rgb.data();
}

}  // namespace

std::vector<std::uint8_t> shown_pixels(const grey_picture& picture) {
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* pixels = shown_into(picture, rgb);
  if (pixels != rgb.data()) rgb.assign(pixels, pixels + picture.levels.size());
  return rgb;
}

void append_png(std::vector<std::uint8_t>& png, const grey_picture& picture, int zlib_level) {
  thread_local std::vector<std::uint8_t> rgb;
  thread_local std::vector<std::uint8_t> filtered;
  const std::size_t channels = picture.has_overlay() ? 3 : 1;
  const std::uint8_t* pixels = shown_into(picture, rgb);
  const std::size_t row_bytes = picture.width * channels;

  // Each row its filter byte, then each byte's difference from the same
  // sample of the pixel before it.
  filtered.resize((row_bytes + 1) * picture.height);
  for (std::size_t y = 0; y < picture.height; ++y) {
    std::uint8_t* out = filtered.data() + y * (row_bytes + 1);
    const std::uint8_t* row = pixels + y * row_bytes;
    *out++ = 1;
    std::copy(row, row + channels, out);
    for (std::size_t i = channels; i < row_bytes; ++i) {
      out[i] = static_cast<std::uint8_t>(row[i] - row[i - channels]);
    }
  }

  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  png.insert(png.end(), std::begin(signature), std::end(signature));
  std::size_t chunk = begin_chunk(png, "IHDR");
  append_be32(png, static_cast<std::uint32_t>(picture.width));
  append_be32(png, static_cast<std::uint32_t>(picture.height));
  png.push_back(8);                      // bits per sample
  png.push_back(channels == 3 ? 2 : 0);  // RGB or grey
  png.insert(png.end(), {0, 0, 0});      // deflate, adaptive filters, no interlace
  end_chunk(png, chunk);
  chunk = begin_chunk(png, "IDAT");
  append_zlib_stream(png, filtered.data(), filtered.size(), zlib_level);
  end_chunk(png, chunk);
  chunk = begin_chunk(png, "IEND");
  end_chunk(png, chunk);
}

std::vector<std::uint8_t> encode_png(const grey_picture& picture, int zlib_level) {
  std::vector<std::uint8_t> png;
  append_png(png, picture, zlib_level);
  return png;
}

}  // namespace rawstretch
