// SPDX-License-Identifier: MIT
// What the console offers Windows code besides console.h.
#ifndef RAWSTRETCH_CONSOLE_WINDOWS_H
#define RAWSTRETCH_CONSOLE_WINDOWS_H

#include <string>

#include "console.h"
#include "windows_api.h"

namespace rawstretch {

std::wstring wide_from_utf8(const std::string& text);
std::string utf8_from_wide(const std::wstring& text);

// Writes UTF-8 `text` to `console` as UTF-16; false, errno set, if it cannot.
bool write_console(HANDLE console, const std::string& text);

// The window of screen buffer `console`; false where it is none.
bool console_window(HANDLE console, SMALL_RECT& window);

// The size of that window, or zeros.
terminal_size size_of_console(HANDLE console);

}  // namespace rawstretch

#endif
