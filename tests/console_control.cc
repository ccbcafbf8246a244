// SPDX-License-Identifier: MIT
// Test helper, Windows only: does to the console it runs in what a person
// at a Windows console does and a terminal cannot, for the program that
// runs there next or beside it. Each argument is one step, in order:
//   VK[*N]          a key press, VK its virtual-key code in hexadecimal: one
//                   key record, which stands for N presses of a held key
//                   (its repeat count) when given, as a console makes when a
//                   program reads slower than a key repeats
//   wait:NAME       waits (a minute at most) until the file NAME exists
//   window:CxR      makes the window C columns by R rows, at the top left of
//                   the screen buffer, which keeps its size (as a console
//                   with scrollback does when its window is resized)
//   mouse:B,F,X,Y   a mouse record: B its button state and F its event flags
//                   (hexadecimal), at column X and row Y of the window
//                   (given in the buffer's coordinates, as a console does)
//   mode:M          sets the console's input mode to M (hexadecimal)
//   mode?M=V        checks that the input mode's bits M (hexadecimal) are V
//   hold:NAME       opens the existing file NAME sharing it with nobody, as
//                   a program that locks its file does, until this exits
//   touch:NAME      creates the file NAME (to say that the steps before are done)
// Exits 0 once every step is done, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "windows_api.h"

namespace {

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Puts `record` in the console's input, as if it had happened there.
bool write_input(const INPUT_RECORD& record) {
  const HANDLE in = open_console(L"CONIN$");
  DWORD written = 0;
  const bool ok =
      in != INVALID_HANDLE_VALUE && WriteConsoleInputW(in, &record, 1, &written) && written == 1;
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  return ok;
}

bool press(const char* step) {
  char* end = nullptr;
  const unsigned long key = std::strtoul(step, &end, 16);
  unsigned long repeats = 1;
  if (*end == '*') repeats = std::strtoul(end + 1, &end, 10);
  if (*end != '\0' || key == 0 || key > 0xFE || repeats == 0 || repeats > 0xFFFF) return false;
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = TRUE;
  record.Event.KeyEvent.wRepeatCount = static_cast<WORD>(repeats);
  record.Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(key);
  record.Event.KeyEvent.uChar.UnicodeChar = key == VK_RETURN ? L'\r' : L'\0';
  return write_input(record);
}

bool mouse(const char* step) {
  unsigned long buttons = 0;
  unsigned long flags = 0;
  int x = -1;
  int y = -1;
  int used = 0;
  if (std::sscanf(step, "%lx,%lx,%d,%d%n", &buttons, &flags, &x, &y, &used) != 4 ||
      step[used] != '\0' || x < 0 || y < 0 || x > 1000 || y > 1000) {
    return false;
  }
  const HANDLE out = open_console(L"CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info;
  const bool shown = out != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(out, &info);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (!shown) return false;
  INPUT_RECORD record{};
  record.EventType = MOUSE_EVENT;
  record.Event.MouseEvent.dwMousePosition = {static_cast<SHORT>(info.srWindow.Left + x),
                                             static_cast<SHORT>(info.srWindow.Top + y)};
  record.Event.MouseEvent.dwButtonState = static_cast<DWORD>(buttons);
  record.Event.MouseEvent.dwEventFlags = static_cast<DWORD>(flags);
  return write_input(record);
}

// Sets the input mode to `step` (hexadecimal).
bool set_input_mode(const char* step) {
  char* end = nullptr;
  const unsigned long mode = std::strtoul(step, &end, 16);
  if (*end != '\0') return false;
  const HANDLE in = open_console(L"CONIN$");
  if (in == INVALID_HANDLE_VALUE) return false;
  const bool ok = SetConsoleMode(in, static_cast<DWORD>(mode)) != 0;
  CloseHandle(in);
  return ok;
}

// Checks that the input mode's bits M are V, `step` being "M=V"
// (hexadecimal).
bool check_input_mode(const char* step) {
  char* end = nullptr;
  const unsigned long mask = std::strtoul(step, &end, 16);
  if (*end != '=') return false;
  const unsigned long value = std::strtoul(end + 1, &end, 16);
  if (*end != '\0') return false;
  const HANDLE in = open_console(L"CONIN$");
  if (in == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  const bool ok = GetConsoleMode(in, &mode) != 0 && (mode & mask) == value;
  if (!ok) (void)std::fprintf(stderr, "console_control: the input mode is %lx\n", mode);
  CloseHandle(in);
  return ok;
}

bool wait_for(const std::string& name) {
  for (int tenths = 0; tenths < 600; ++tenths) {
    if (GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(100);
  }
  return false;
}

bool resize_window(const char* size) {
  char* end = nullptr;
  const long columns = std::strtol(size, &end, 10);
  if (*end != 'x') return false;
  const long rows = std::strtol(end + 1, &end, 10);
  if (*end != '\0' || columns < 1 || rows < 1 || columns > 1000 || rows > 1000) return false;
  const HANDLE out = open_console(L"CONOUT$");
  if (out == INVALID_HANDLE_VALUE) return false;
  const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  const bool ok = SetConsoleWindowInfo(out, TRUE, &window) != 0;
  CloseHandle(out);
  return ok;
}

// Opens file `name` for reading and writing, shared with nobody; the handle
// stays open until the process ends.
bool hold(const char* name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr) != INVALID_HANDLE_VALUE;
}

bool touch(const char* name) {
  const HANDLE file = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  return file != INVALID_HANDLE_VALUE && CloseHandle(file) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* step = argv[i];
    bool done = false;
    if (std::strncmp(step, "wait:", 5) == 0) {
      done = wait_for(step + 5);
    } else if (std::strncmp(step, "window:", 7) == 0) {
      done = resize_window(step + 7);
    } else if (std::strncmp(step, "mouse:", 6) == 0) {
      done = mouse(step + 6);
    } else if (std::strncmp(step, "mode:", 5) == 0) {
      done = set_input_mode(step + 5);
    } else if (std::strncmp(step, "mode?", 5) == 0) {
      done = check_input_mode(step + 5);
    } else if (std::strncmp(step, "hold:", 5) == 0) {
      done = hold(step + 5);
    } else if (std::strncmp(step, "touch:", 6) == 0) {
      done = touch(step + 6);
    } else {
      done = press(step);
    }
    if (!done) {
      (void)std::fprintf(stderr, "console_control: %s: failed\n", step);
      return 1;
    }
  }
  return 0;
}
