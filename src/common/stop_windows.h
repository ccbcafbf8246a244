// SPDX-License-Identifier: MIT
// What the stop handling offers Windows code besides stop.h.
#ifndef RAWSTRETCH_STOP_WINDOWS_H
#define RAWSTRETCH_STOP_WINDOWS_H

#include "windows_api.h"

namespace rawstretch {

// While `key_event` is set (not null), a Ctrl+C event (another program's,
// or the terminal's under wine) ends nothing: it sets that event, for
// rawhist --tune to take as the Ctrl+C key. Other stops end the run as
// ever.
void on_ctrl_c_set_event(HANDLE key_event);

// Marks the open file `handle` to be removed as its last handle closes, if
// it was opened with the right to. A device or pipe is never marked.
void remove_on_close(HANDLE handle);

}  // namespace rawstretch

#endif
