// SPDX-License-Identifier: MIT
#include "kitty_image.h"

#include <algorithm>
#include <vector>

#include "base64.h"
#include "deflate.h"
#include "png_writer.h"

namespace rawstretch {

namespace {

// The bytes of a chunk's base64 text.
constexpr std::size_t chunk_bytes = kitty_chunk_size / 4 * 3;

// Replaces whatever `rgb` held, so a reused buffer needs no clearing first. Without an overlay
// each grey level is written three times.
void rgb_pixels(const grey_picture& picture, std::vector<std::uint8_t>& rgb) {
  if (picture.has_overlay()) {
    rgb = shown_pixels(picture);
    return;
  }
  rgb.resize(picture.levels.size() * 3);
  for (std::size_t i = 0; i < picture.levels.size(); ++i) {
    rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = picture.levels[i];
  }
}

void append_decimal(std::string& out, std::uint64_t value) { out += std::to_string(value); }

}  // namespace

void append_kitty_image(std::string& out, const grey_picture& picture,
                        const kitty_options& options) {
  thread_local std::vector<std::uint8_t> data;
  thread_local std::vector<std::uint8_t> pixels;
  // append_png and append_zlib_stream add to the end, so the bytes of the last call must go; the
  // capacity stays.
  data.clear();
  std::string keys = "a=T,q=2,C=1";
  if (options.image_id != 0) {
    keys += ",i=";
    append_decimal(keys, options.image_id);
    keys += ",p=";
    append_decimal(keys, options.placement_id);
  }
  switch (options.payload) {
    case kitty_payload::png:
      append_png(data, picture);
      keys += ",f=100";
      break;
    case kitty_payload::rgb:
    case kitty_payload::rgb_deflated:
      keys += ",f=24,s=";
      append_decimal(keys, picture.width);
      keys += ",v=";
      append_decimal(keys, picture.height);
      if (options.payload == kitty_payload::rgb) {
        rgb_pixels(picture, data);
      } else {
        // Goes through a second buffer, as the stream is appended to `data` while the pixels are
        // being read.
        rgb_pixels(picture, pixels);
        append_zlib_stream(data, pixels.data(), pixels.size(), picture_zlib_level);
        keys += ",o=z";
      }
      break;
  }
  // Rounds up, with 3072 bytes to a chunk: 3072 bytes make one chunk, 3073 make two. The max keeps
  // one command, with its keys, even for no data.
  const std::size_t chunks =
      std::max<std::size_t>(1, (data.size() + chunk_bytes - 1) / chunk_bytes);
  // Each command adds 9 characters around its payload, and the first a comma more, so 12 a chunk
  // is enough.
  out.reserve(out.size() + base64_length(data.size()) + keys.size() + chunks * 12);
  for (std::size_t c = 0; c < chunks; ++c) {
    out += "\x1b_G";
    if (c == 0) {
      out += keys;
      out += ',';
    }
    out += c + 1 < chunks ? "m=1;" : "m=0;";
    const std::size_t from = c * chunk_bytes;
    // A full chunk is a multiple of three bytes, so it encodes to exactly 4096 characters without
    // padding; only the last can end in "=".
    append_base64(out, data.data() + from, std::min(chunk_bytes, data.size() - from));
    out += "\x1b\\";
  }
}

std::string kitty_image(const grey_picture& picture, const kitty_options& options) {
  std::string out;
  append_kitty_image(out, picture, options);
  return out;
}

std::string kitty_delete(std::uint32_t image_id) {
  return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(image_id) + "\x1b\\";
}

}  // namespace rawstretch
