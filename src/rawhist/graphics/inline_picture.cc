// SPDX-License-Identifier: MIT
#include "inline_picture.h"

#include "picture_painter.h"

namespace rawstretch {

void append_inline_picture(std::string& out, const grey_picture& picture,
                           const picture_graphics& graphics) {
  const std::string rows = std::to_string(rows_of(picture.height, graphics));
  // The rows and the line after them made, back to the first, its place
  // saved; the picture; the cursor back there, then down past the picture.
  out += "\r";
  out.append(rows_of(picture.height, graphics), '\n');
  out += "\x1b[" + rows +
         "A\x1b"
         "7";
  append_picture(out, picture, graphics, 0);
  out +=
      "\x1b"
      "8\x1b[" +
      rows + "B\r";
}

}  // namespace rawstretch
