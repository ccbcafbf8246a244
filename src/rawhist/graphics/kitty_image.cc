// SPDX-License-Identifier: MIT
#include "kitty_image.h"

#include <algorithm>
#include <vector>

#include "base64.h"
#include "deflate.h"
#include "png_writer.h"

namespace rawstretch {

namespace {

std::vector<std::uint8_t> rgb_pixels(const grey_picture& picture) {
  if (picture.has_overlay()) return shown_pixels(picture);
  std::vector<std::uint8_t> rgb(picture.levels.size() * 3);
  for (std::size_t i = 0; i < picture.levels.size(); ++i) {
    rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = picture.levels[i];
  }
  return rgb;
}

}  // namespace

std::string kitty_image(const grey_picture& picture, const kitty_options& options) {
  std::vector<std::uint8_t> data;
  std::string keys = "a=T,q=2,C=1,i=" + std::to_string(options.image_id) +
                     ",p=" + std::to_string(options.placement_id);
  switch (options.payload) {
    case kitty_payload::png:
      data = encode_png(picture);
      keys += ",f=100";
      break;
    case kitty_payload::rgb:
    case kitty_payload::rgb_deflated: {
      data = rgb_pixels(picture);
      keys += ",f=24,s=" + std::to_string(picture.width) + ",v=" + std::to_string(picture.height);
      if (options.payload == kitty_payload::rgb_deflated) {
        std::vector<std::uint8_t> stream;
        append_zlib_stream(stream, data.data(), data.size(), picture_zlib_level);
        data.swap(stream);
        keys += ",o=z";
      }
      break;
    }
  }
  std::string text;
  append_base64(text, data.data(), data.size());

  std::string out;
  const std::size_t chunks =
      std::max<std::size_t>(1, (text.size() + kitty_chunk_size - 1) / kitty_chunk_size);
  out.reserve(text.size() + keys.size() + chunks * 12);
  for (std::size_t c = 0; c < chunks; ++c) {
    out += "\x1b_G";
    if (c == 0) {
      out += keys;
      out += ',';
    }
    out += c + 1 < chunks ? "m=1;" : "m=0;";
    out.append(text, c * kitty_chunk_size, kitty_chunk_size);
    out += "\x1b\\";
  }
  return out;
}

std::string kitty_delete(std::uint32_t image_id) {
  return "\x1b_Ga=d,d=I,q=2,i=" + std::to_string(image_id) + "\x1b\\";
}

}  // namespace rawstretch
