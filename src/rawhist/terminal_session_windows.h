// SPDX-License-Identifier: MIT
// The one console a run of rawhist changes, for --tune's view and for the
// questions --preview asks: the only thing registered with the stop module.
// A stop (on the console control handler's thread, the stops held) puts the
// console back through the function the session was begun with.
#ifndef RAWSTRETCH_TERMINAL_SESSION_WINDOWS_H
#define RAWSTRETCH_TERMINAL_SESSION_WINDOWS_H

#include "windows_api.h"

namespace rawstretch {

namespace terminal_session {

// From here on a stop calls `put_back(context)`, and Ctrl+C as a control
// event sets `ctrl_c` (where not null) instead of ending the run.
void begin(void (*put_back)(void*), void* context, HANDLE ctrl_c = nullptr);
// Whether the session begun with `context` is the one a stop puts back.
bool is_current(const void* context);
// The session over: a stop leaves the console alone. Call with the stops
// held, after putting the console back.
void end();

}  // namespace terminal_session

}  // namespace rawstretch

#endif
