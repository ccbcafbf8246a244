// SPDX-License-Identifier: MIT
#include "png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// PNG colour types.
constexpr std::uint8_t grey_type = 0;
constexpr std::uint8_t rgb_type = 2;
constexpr std::uint8_t palette_type = 3;

// The pixels as the PNG stores them.
struct png_pixels {
  std::uint8_t colour_type = grey_type;
  std::size_t channels = 1;
  const std::uint8_t* bytes = nullptr;
};

// A picture with an overlay as palette indices where 256 entries hold its
// colours: each grey its own level as the index (so the indices compress as
// the grey picture does), blue and red at levels no unmarked pixel shows,
// the lowest and the highest free. Else (nearly every level shown besides
// the marks) RGB.
png_pixels overlay_pixels(const grey_picture& picture, std::vector<std::uint8_t>& bytes,
                          std::array<rgb_colour, 256>& palette) {
  std::array<bool, 256> shown{};
  bool low = false;
  bool high = false;
  const std::size_t count = picture.levels.size();
  for (std::size_t i = 0; i < count; ++i) {
    switch (picture.overlay[i]) {
      case overlay_class::none:
        shown[picture.levels[i]] = true;
        break;
      case overlay_class::clipped_low:
        low = true;
        break;
      case overlay_class::clipped_high:
        high = true;
        break;
    }
  }
  int low_index = 0;
  while (low_index < 256 && shown[static_cast<std::size_t>(low_index)]) ++low_index;
  int high_index = 255;
  while (high_index >= 0 && shown[static_cast<std::size_t>(high_index)]) --high_index;
  const bool fits = low && high ? low_index < high_index : low_index < 256;
  if (!fits) return {rgb_type, 3, shown_into(picture, bytes)};
  for (std::size_t level = 0; level < 256; ++level) {
    const auto g = static_cast<std::uint8_t>(level);
    palette[level] = {g, g, g};
  }
  const auto low_byte = static_cast<std::uint8_t>(low_index);
  const auto high_byte = static_cast<std::uint8_t>(high ? high_index : low_index);
  if (high) palette[high_byte] = clipped_high_colour;
  if (low) palette[low_byte] = clipped_low_colour;
  bytes.resize(count);
  const auto* marks = reinterpret_cast<const std::uint8_t*>(picture.overlay.data());
  const std::uint8_t* levels = picture.levels.data();
  std::uint8_t* out = bytes.data();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t mark = marks[i];
    out[i] = mark == 0 ? levels[i] : mark == 1 ? low_byte : high_byte;
  }
  return {palette_type, 1, bytes.data()};
}

// PNG filter types: the byte as it is, its difference from the same sample
// of the pixel before it, of the row above, of their mean (0 beyond the
// picture).
constexpr std::uint8_t filter_none = 0;
constexpr std::uint8_t filter_sub = 1;
constexpr std::uint8_t filter_up = 2;
constexpr std::uint8_t filter_average = 3;

// `row` filtered with `type` into `out` (row_bytes bytes); `above` is null
// for the first row.
void filter_row(std::uint8_t type, const std::uint8_t* row, const std::uint8_t* above,
                std::size_t row_bytes, std::size_t channels, std::uint8_t* out) {
  const std::size_t lead = std::min(channels, row_bytes);
  switch (type) {
    case filter_none:
      std::copy(row, row + row_bytes, out);
      return;
    case filter_sub:
      std::copy(row, row + lead, out);
      for (std::size_t i = lead; i < row_bytes; ++i) {
        out[i] = static_cast<std::uint8_t>(row[i] - row[i - channels]);
      }
      return;
    case filter_up:
      if (above == nullptr) {
        std::copy(row, row + row_bytes, out);
        return;
      }
      for (std::size_t i = 0; i < row_bytes; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
      return;
    default:
      break;
  }
  if (above == nullptr) {
    std::copy(row, row + lead, out);
    for (std::size_t i = lead; i < row_bytes; ++i) {
      out[i] = static_cast<std::uint8_t>(row[i] - (row[i - channels] >> 1));
    }
    return;
  }
  for (std::size_t i = 0; i < lead; ++i)
    out[i] = static_cast<std::uint8_t>(row[i] - (above[i] >> 1));
  for (std::size_t i = lead; i < row_bytes; ++i) {
    const unsigned mean = (unsigned{row[i - channels]} + unsigned{above[i]}) >> 1;
    out[i] = static_cast<std::uint8_t>(row[i] - mean);
  }
}

// The filter whose bytes take the fewest bits under a Huffman code of their
// own (their entropy), over a sample of at most 64 rows spread down the
// picture; the lower type where two tie. zlib's run strategy codes little
// but the bytes' frequencies, so this is the filter that gives it the
// fewest: the mean for a reduced picture of an image with noise, the bytes
// as they are for the noise itself at one pixel to a pixel, the row above
// or the pixel before for flat stretches.
std::uint8_t chosen_filter(const std::uint8_t* pixels, std::size_t row_bytes, std::size_t height,
                           std::size_t channels, std::vector<std::uint8_t>& scratch) {
  std::array<std::array<std::uint32_t, 256>, 4> counts{};
  scratch.resize(row_bytes);
  const std::size_t step = std::max<std::size_t>(1, height / 64);
  for (std::size_t y = 0; y < height; y += step) {
    const std::uint8_t* row = pixels + y * row_bytes;
    const std::uint8_t* above = y > 0 ? row - row_bytes : nullptr;
    for (std::uint8_t type = filter_none; type <= filter_average; ++type) {
      filter_row(type, row, above, row_bytes, channels, scratch.data());
      std::array<std::uint32_t, 256>& c = counts[type];
      for (std::size_t i = 0; i < row_bytes; ++i) ++c[scratch[i]];
    }
  }
  std::uint8_t best = filter_none;
  double best_bits = 0;
  for (std::uint8_t type = filter_none; type <= filter_average; ++type) {
    double total = 0;
    for (const std::uint32_t n : counts[type]) total += n;
    double bits = 0;
    for (const std::uint32_t n : counts[type]) {
      if (n != 0) bits -= n * std::log2(n / total);
    }
    if (type == filter_none || bits < best_bits) {
      best = type;
      best_bits = bits;
    }
  }
  return best;
}

// Each row its filter byte, then its bytes filtered with it.
void filter_rows(const std::uint8_t* pixels, std::size_t row_bytes, std::size_t height,
                 std::size_t channels, std::vector<std::uint8_t>& filtered) {
  const std::uint8_t type = chosen_filter(pixels, row_bytes, height, channels, filtered);
  filtered.resize((row_bytes + 1) * height);
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t* out = filtered.data() + y * (row_bytes + 1);
    const std::uint8_t* row = pixels + y * row_bytes;
    *out = type;
    filter_row(type, row, y > 0 ? row - row_bytes : nullptr, row_bytes, channels, out + 1);
  }
}

}  // namespace

std::vector<std::uint8_t> shown_pixels(const grey_picture& picture) {
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* pixels = shown_into(picture, rgb);
  if (pixels != rgb.data()) rgb.assign(pixels, pixels + picture.levels.size());
  return rgb;
}

void append_png(std::vector<std::uint8_t>& png, const grey_picture& picture, int zlib_level) {
  thread_local std::vector<std::uint8_t> bytes;
  thread_local std::vector<std::uint8_t> filtered;
  std::array<rgb_colour, 256> palette;
  const png_pixels pixels = picture.has_overlay() ? overlay_pixels(picture, bytes, palette)
                                                  : png_pixels{grey_type, 1, picture.levels.data()};
  filter_rows(pixels.bytes, picture.width * pixels.channels, picture.height, pixels.channels,
              filtered);

  const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  png.insert(png.end(), std::begin(signature), std::end(signature));
  std::size_t chunk = begin_chunk(png, "IHDR");
  append_be32(png, static_cast<std::uint32_t>(picture.width));
  append_be32(png, static_cast<std::uint32_t>(picture.height));
  png.push_back(8);  // bits per sample (or index)
  png.push_back(pixels.colour_type);
  png.insert(png.end(), {0, 0, 0});  // deflate, adaptive filters, no interlace
  end_chunk(png, chunk);
  if (pixels.colour_type == palette_type) {
    chunk = begin_chunk(png, "PLTE");
    for (const rgb_colour& c : palette) png.insert(png.end(), {c.red, c.green, c.blue});
    end_chunk(png, chunk);
  }
  chunk = begin_chunk(png, "IDAT");
  append_zlib_stream(png, filtered.data(), filtered.size(), zlib_level, zlib_strategy::runs);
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
