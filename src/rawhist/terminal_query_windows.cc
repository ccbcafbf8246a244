// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "console.h"
#include "console_windows.h"
#include "failure.h"
#include "stop.h"
#include "terminal_query.h"
#include "windows_api.h"

namespace rawstretch {

namespace {

using clock_type = std::chrono::steady_clock;

// The console's input while it is asked, and its mode to put back (a stop
// puts it back holding the stops' guard).
HANDLE asked_input = INVALID_HANDLE_VALUE;
DWORD asked_mode = 0;

void put_back_asked() {
  if (asked_input != INVALID_HANDLE_VALUE) (void)SetConsoleMode(asked_input, asked_mode);
}

}  // namespace

std::optional<terminal_answer> ask_terminal(std::FILE* out, bool ask,
                                            std::chrono::milliseconds deadline) {
  // Only Windows Terminal answers, through virtual-terminal input.
  if (!is_terminal(out) || std::getenv("WT_SESSION") == nullptr) return std::nullopt;
  terminal_answer answer;
  if (!ask) return answer;
  const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
  if (in == INVALID_HANDLE_VALUE) return answer;
  DWORD mode = 0;
  DWORD waiting = 0;
  // Keys typed ahead are the shell's: the question is not asked.
  if (!GetConsoleMode(in, &mode) || !GetNumberOfConsoleInputEvents(in, &waiting) || waiting > 0) {
    CloseHandle(in);
    return answer;
  }
  {
    const stop_signals_held held;
    asked_input = in;
    asked_mode = mode;
    on_stop_put_back_terminal(put_back_asked);
  }
  const auto put_back = [&] {
    const stop_signals_held held;
    const bool ok = SetConsoleMode(in, mode) != 0;
    on_stop_put_back_terminal(nullptr);
    asked_input = INVALID_HANDLE_VALUE;
    CloseHandle(in);
    return ok;
  };
  const DWORD asking =
      (mode | ENABLE_VIRTUAL_TERMINAL_INPUT) & ~static_cast<DWORD>(ENABLE_LINE_INPUT |
                                                                   ENABLE_ECHO_INPUT);
  if (!SetConsoleMode(in, asking) || !write_text(out, graphics_queries()) || std::fflush(out) != 0) {
    (void)put_back();
    return answer;
  }
  reply_reader reader;
  const clock_type::time_point end = clock_type::now() + deadline;
  bool failed = false;
  while (!reader.complete()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - clock_type::now()).count();
    if (left <= 0) break;
    const DWORD waited = WaitForSingleObject(in, static_cast<DWORD>(left));
    if (waited == WAIT_TIMEOUT) break;
    INPUT_RECORD records[64];
    DWORD n = 0;
    if (waited != WAIT_OBJECT_0 || !ReadConsoleInputW(in, records, 64, &n)) {
      failed = true;
      break;
    }
    for (DWORD i = 0; i < n; ++i) {
      const INPUT_RECORD& r = records[i];
      if (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown) continue;
      const wchar_t c = r.Event.KeyEvent.uChar.UnicodeChar;
      if (c != 0) reader.add(utf8_from_wide(std::wstring(1, c)));
    }
  }
  reader.finish();
  answer.replies = reader.replies();
  if (!put_back() || failed) throw io_failure("console", EIO);
  return answer;
}

}  // namespace rawstretch
