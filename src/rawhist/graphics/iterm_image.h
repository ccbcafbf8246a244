// SPDX-License-Identifier: MIT
// A picture as an iTerm2 inline image: OSC 1337 ; File=inline=1 ... : the
// PNG in base64, ended by BEL.
#ifndef RAWSTRETCH_GRAPHICS_ITERM_IMAGE_H
#define RAWSTRETCH_GRAPHICS_ITERM_IMAGE_H

#include <string>

#include "picture.h"

namespace rawstretch {

// The escape that shows `picture` (not empty) at the cursor: its PNG (as
// append_png makes it), with its size in bytes and its width and height in
// pixels, the aspect not adjusted. The terminal moves the cursor
// below the picture (scrolling where it reaches the screen's foot).
std::string iterm_image(const grey_picture& picture);

// The same appended to `out`, its working memory reused as for
// append_kitty_image.
void append_iterm_image(std::string& out, const grey_picture& picture);

}  // namespace rawstretch

#endif
