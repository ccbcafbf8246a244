// SPDX-License-Identifier: MIT
// What the stop handling offers POSIX code besides stop.h.
#ifndef RAWSTRETCH_STOP_POSIX_H
#define RAWSTRETCH_STOP_POSIX_H

#include <signal.h>

namespace rawstretch {

// Adds every stop signal to `set`: for the mask of another handler that no stop may interrupt.
void add_stop_signals(sigset_t& set);

// Whether `name` still names the open file `fd`, so that removing it by name
// removes that file and no other. Safe in a signal handler.
bool still_named(int fd, const char* name);

}  // namespace rawstretch

#endif
