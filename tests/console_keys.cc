// SPDX-License-Identifier: MIT
// Test helper, Windows only: puts key presses into the input of the console
// it runs in, as a keyboard would, for the next program there to read. Each
// argument is a virtual-key code in hexadecimal, optionally followed by
// "*N": one key record that stands for N presses of a held key (its repeat
// count), as a console makes when a program reads slower than a key
// repeats. Exits 0 once every record is in, 1 otherwise.
#include <cstdio>
#include <cstdlib>

#include "windows_api.h"

int main(int argc, char** argv) {
  const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
  if (in == INVALID_HANDLE_VALUE) {
    (void)std::fprintf(stderr, "console_keys: no console\n");
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    const unsigned long key = std::strtoul(argv[i], &end, 16);
    unsigned long repeats = 1;
    if (*end == '*') repeats = std::strtoul(end + 1, &end, 10);
    if (*end != '\0' || key == 0 || key > 0xFE || repeats == 0 || repeats > 0xFFFF) {
      (void)std::fprintf(stderr, "console_keys: not a key: %s\n", argv[i]);
      return 1;
    }
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = static_cast<WORD>(repeats);
    record.Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(key);
    record.Event.KeyEvent.uChar.UnicodeChar = key == VK_RETURN ? L'\r' : L'\0';
    DWORD written = 0;
    if (!WriteConsoleInputW(in, &record, 1, &written) || written != 1) {
      (void)std::fprintf(stderr, "console_keys: cannot write to the console's input\n");
      return 1;
    }
  }
  return 0;
}
