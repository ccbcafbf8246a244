// SPDX-License-Identifier: MIT
// The columns a line of text takes on a terminal.
#ifndef RAWSTRETCH_TEXT_COLUMNS_H
#define RAWSTRETCH_TEXT_COLUMNS_H

#include <cstddef>
#include <cstdint>

namespace rawstretch {

// The columns `line` (`size` bytes) takes, every character one column
// wide: its characters, less the bytes that continue one (UTF-8) and the
// control sequences (ESC [ ... final byte); no more than `most`, and
// `read` set to the bytes those take (the control sequences before the
// next character too).
std::size_t columns_taken(const char* line, std::size_t size, std::size_t most = SIZE_MAX,
                          std::size_t* read = nullptr);

}  // namespace rawstretch

#endif
