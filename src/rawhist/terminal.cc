// SPDX-License-Identifier: MIT
#include "terminal.h"

#ifdef _WIN32
#include <io.h>

#include "windows_api.h"
#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
// Tells whether a stream is a terminal, how large it is and whether it can obey colour escapes,
// through the console API on Windows and isatty and ioctl elsewhere. On Windows the three answers
// all start from console_of, where null means the stream is no console.
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace rawstretch {

#ifdef _WIN32

namespace {

HANDLE console_of(std::FILE* out) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
  DWORD mode = 0;
  // GetConsoleMode fails for a file or a pipe, which is the test here; the mode it reads is not
  // used.
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

bool is_terminal(std::FILE* out) { return console_of(out) != nullptr; }

terminal_size size_of_terminal(std::FILE* out) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  const HANDLE console = console_of(out);
  if (console == nullptr || !GetConsoleScreenBufferInfo(console, &info)) return {};
  // The window's edges are inclusive: columns 0 to 79 make 80.
  return {info.srWindow.Right - info.srWindow.Left + 1,
          info.srWindow.Bottom - info.srWindow.Top + 1};
}

bool enable_escapes(std::FILE* out) {
  const HANDLE console = console_of(out);
  if (console == nullptr) return true;  // a file or pipe takes the escapes as they are
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) return false;
  // Adds the flag to the current mode so the console's other output settings stay.
  return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

#else

bool is_terminal(std::FILE* out) { return isatty(fileno(out)) != 0; }

terminal_size size_of_terminal(std::FILE* out) {
  winsize size{};
  if (ioctl(fileno(out), TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

bool enable_escapes(std::FILE*) { return true; }

#endif

}  // namespace rawstretch
