// SPDX-License-Identifier: MIT
#include "iterm_image.h"

#include <vector>

#include "base64.h"
#include "png_writer.h"

namespace rawstretch {

// Makes the PNG first in a buffer kept for the thread, because its size is written ahead of the
// data.
void append_iterm_image(std::string& out, const grey_picture& picture) {
  thread_local std::vector<std::uint8_t> png;
  // append_png adds to the end, so without this the picture before would be sent again in front.
  png.clear();
  append_png(png, picture);
  out += "\x1b]1337;File=inline=1;size=";
  out += std::to_string(png.size());
  out += ";width=";
  out += std::to_string(picture.width);
  out += "px;height=";
  out += std::to_string(picture.height);
  out += "px;preserveAspectRatio=0:";
  append_base64(out, png.data(), png.size());
  out += '\a';
}

std::string iterm_image(const grey_picture& picture) {
  std::string out;
  append_iterm_image(out, picture);
  return out;
}

}  // namespace rawstretch
