// SPDX-License-Identifier: MIT
#include "iterm_image.h"

#include <vector>

#include "base64.h"
#include "png_writer.h"

namespace rawstretch {

std::string iterm_image(const grey_picture& picture) {
  const std::vector<std::uint8_t> png = encode_png(picture);
  std::string out = "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
                    ";width=" + std::to_string(picture.width) +
                    "px;height=" + std::to_string(picture.height) + "px;preserveAspectRatio=0:";
  out.reserve(out.size() + base64_length(png.size()) + 1);
  append_base64(out, png.data(), png.size());
  out += '\a';
  return out;
}

}  // namespace rawstretch
