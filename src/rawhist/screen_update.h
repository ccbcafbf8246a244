// SPDX-License-Identifier: MIT
// A screen of text written over what a terminal shows, without clearing it.
#ifndef RAWSTRETCH_SCREEN_UPDATE_H
#define RAWSTRETCH_SCREEN_UPDATE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "console.h"

namespace rawstretch {

// The escapes and text that replace what a terminal of `size` shows with
// `screen` (lines of text, each ending in '\n', every character one column
// wide, colour escapes taking none), written over it from the top left
// without clearing it first. A line's rest is erased only where the line is
// narrower than the screen: after a full line the cursor waits on the last
// column, which an erase would blank. Rows below the last line are erased.
// From `first_row` on: the rows above it left as they are (the picture of
// the terminal's graphics there) but for their columns from `first_column`
// on, where the screen has it (those characters of their lines dropped),
// below the first `whole_rows`, which are left whole.
std::string screen_update(const std::string& screen, terminal_size size, std::size_t first_row = 0,
                          std::size_t first_column = SIZE_MAX, std::size_t whole_rows = 0);

}  // namespace rawstretch

#endif
