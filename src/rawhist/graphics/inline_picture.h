// SPDX-License-Identifier: MIT
// A picture printed among text with the terminal's own graphics, where it
// stays as the text does (rawhist --preview's).
#ifndef RAWSTRETCH_GRAPHICS_INLINE_PICTURE_H
#define RAWSTRETCH_GRAPHICS_INLINE_PICTURE_H

#include <string>

#include "picture.h"
#include "picture_graphics.h"

namespace rawstretch {

// Appends the bytes that show `picture` (not empty) at the start of the
// line the cursor is on, as part of text printed there, in
// graphics.protocol (not none): the rows it takes made first (scrolling the
// screen where they go past its foot, so that drawing it never does), the
// picture drawn from their top, and the cursor left at the start of the
// line after it. It stays where it is drawn (a kitty image without an id);
// its height is below the screen's by a row.
void append_inline_picture(std::string& out, const grey_picture& picture,
                           const picture_graphics& graphics);

}  // namespace rawstretch

#endif
