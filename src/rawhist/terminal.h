// SPDX-License-Identifier: MIT
// What rawhist needs to know about the terminal it writes to.
#ifndef RAWSTRETCH_TERMINAL_H
#define RAWSTRETCH_TERMINAL_H

#include <cstdio>

namespace rawstretch {

struct terminal_size {
  int columns = 0;  // 0 when unknown
  int rows = 0;
};

// True if `out` is a terminal (a console on Windows).
bool is_terminal(std::FILE* out);

// The size of the terminal `out` is, or zeros when it is none.
terminal_size size_of_terminal(std::FILE* out);

// Lets `out` obey colour escapes: on a Windows console this turns on
// virtual-terminal processing, and returns false where that cannot be done;
// elsewhere it returns true.
bool enable_escapes(std::FILE* out);

}  // namespace rawstretch

#endif
