// SPDX-License-Identifier: MIT
// What the stop handling offers Windows code besides stop.h.
#ifndef RAWSTRETCH_STOP_WINDOWS_H
#define RAWSTRETCH_STOP_WINDOWS_H

#include "windows_api.h"

namespace rawstretch {

// While `key_event` is not null, Ctrl+C sets it (rawhist --tune's key) instead of ending the run.
void on_ctrl_c_set_event(HANDLE key_event);

// Marks `handle` to be removed as its last handle closes, where allowed; never a device or pipe.
void remove_on_close(HANDLE handle);

}  // namespace rawstretch

#endif
