// SPDX-License-Identifier: MIT
// <windows.h> without the min and max macros, which break std::min and
// std::max, and without the parts the tools never use.
#ifndef RAWSTRETCH_WINDOWS_API_H
#define RAWSTRETCH_WINDOWS_API_H

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>
// Older SDK headers lack the console's virtual-terminal flag.
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace rawstretch {

// The Windows handle behind a C runtime file descriptor.
inline HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace rawstretch

#endif
