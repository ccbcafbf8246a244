// SPDX-License-Identifier: MIT
#include "png_writer.h"

#include <array>
#include <cstddef>

#include "checksums.h"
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
  append_be32(out, crc32_update(0, out.data() + start + 4, length + 4));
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

std::vector<std::uint8_t> shown_pixels(const grey_picture& picture) {
  if (!picture.has_overlay()) return picture.levels;
  const colour_table& table = colours();
  std::vector<std::uint8_t> rgb(picture.levels.size() * 3);
  for (std::size_t i = 0; i < picture.levels.size(); ++i) {
    const rgb_colour c =
        table.colour[static_cast<std::size_t>(picture.overlay[i])][picture.levels[i]];
    rgb[3 * i] = c.red;
    rgb[3 * i + 1] = c.green;
    rgb[3 * i + 2] = c.blue;
  }
  return rgb;
}

std::vector<std::uint8_t> encode_png(const grey_picture& picture, int zlib_level) {
  const std::size_t channels = picture.has_overlay() ? 3 : 1;
  const std::vector<std::uint8_t> pixels = shown_pixels(picture);
  const std::size_t row_bytes = picture.width * channels;

  // Each row its filter byte, then its difference from the row above.
  std::vector<std::uint8_t> filtered((row_bytes + 1) * picture.height);
  for (std::size_t y = 0; y < picture.height; ++y) {
    std::uint8_t* out = filtered.data() + y * (row_bytes + 1);
    const std::uint8_t* row = pixels.data() + y * row_bytes;
    *out++ = 2;
    if (y == 0) {
      std::copy(row, row + row_bytes, out);
    } else {
      const std::uint8_t* above = row - row_bytes;
      for (std::size_t i = 0; i < row_bytes; ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
      }
    }
  }

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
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
  return png;
}

}  // namespace rawstretch
