// SPDX-License-Identifier: MIT
// What the console offers POSIX code besides console.h.
#ifndef RAWSTRETCH_CONSOLE_POSIX_H
#define RAWSTRETCH_CONSOLE_POSIX_H

#include "console.h"

namespace rawstretch {

// The size of the terminal open as `fd`, or zeros where it does not tell.
terminal_size size_of_terminal_fd(int fd);

}  // namespace rawstretch

#endif
