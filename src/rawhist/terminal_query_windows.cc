// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "console.h"
#include "console_windows.h"
#include "failure.h"
#include "stop.h"
#include "terminal_hints.h"
#include "terminal_input.h"
#include "terminal_query.h"
#include "terminal_session_windows.h"
#include "windows_api.h"

namespace rawstretch {

namespace {

// The console's input while it is asked, and its mode to put back.
struct asked_console {
  HANDLE in;
  DWORD mode;
};

// The type begin() takes for its callback: `asked` must point to the asked_console given along
// with it.
void put_back_asked(void* asked) {
  const auto& console = *static_cast<const asked_console*>(asked);
  (void)SetConsoleMode(console.in, console.mode);
}

// The console's input with virtual-terminal input on: the characters its
// key records type, one record at a time, so that what follows the batch
// stays unread.
class console_replies : public input_device {
 public:
  explicit console_replies(HANDLE in) : in_(in) {}

  input_clock::time_point now() override { return input_clock::now(); }

  // The size asked for is not used: a call reads one record, which holds one character at most.
  // None is also returned for a record that types nothing, and the caller waits again.
  device_input wait(std::optional<input_clock::time_point> until, std::size_t) override {
    DWORD timeout = INFINITE;
    if (until) {
      // Rounded up, so that 0.3 ms left waits 1 ms instead of spinning on 0. A time already past
      // gives 0, and a long wait is cut to a minute.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now()).count();
      timeout = static_cast<DWORD>(std::clamp<long long>(left, 0, 60000));
    }
    const DWORD waited = WaitForSingleObject(in_, timeout);
    if (waited == WAIT_TIMEOUT) return {};
    INPUT_RECORD record;
    DWORD n = 0;
    if (waited != WAIT_OBJECT_0 || !ReadConsoleInputW(in_, &record, 1, &n)) {
      failed = true;
      return {device_input::kind::ended, {}, {}};
    }
    // Key releases and mouse, focus or size records are used up here without giving bytes.
    if (n == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return {};
    const wchar_t c = record.Event.KeyEvent.uChar.UnicodeChar;
    // Keys such as Shift alone type no character.
    if (c == 0) return {};
    return {device_input::kind::bytes, utf8_from_wide(std::wstring(1, c)), {}};
  }

  device_input poll() override { return {}; }

  // Tells a failed read from a plain end of input, which ended alone does not.
  bool failed = false;

 private:
  HANDLE in_;
};

}  // namespace

std::optional<terminal_answer> ask_terminal(std::FILE* out, bool ask,
                                            std::chrono::milliseconds deadline) {
  // Only Windows Terminal answers, through virtual-terminal input.
  if (!is_terminal(out) || !environment_hints().windows_terminal) return std::nullopt;
  terminal_answer answer;
  if (!ask) return answer;
  // Opened by name, so that it is the console even where standard input is redirected.
  const HANDLE in =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return answer;
  DWORD mode = 0;
  // Counts records of every kind, so a waiting mouse or focus event also leaves the question
  // unasked.
  DWORD waiting = 0;
  // Keys typed ahead are the shell's: the question is not asked.
  if (!GetConsoleMode(in, &mode) || !GetNumberOfConsoleInputEvents(in, &waiting) || waiting > 0) {
    CloseHandle(in);
    return answer;
  }
  // Has to live until terminal_session::end(), as the session keeps its address.
  asked_console asked{in, mode};
  terminal_session::begin(put_back_asked, &asked);
  // The session ends before the handle is closed, so that a stop never uses a closed handle.
  const auto put_back = [&] {
    const stop_signals_held held;
    const bool ok = SetConsoleMode(in, mode) != 0;
    terminal_session::end();
    CloseHandle(in);
    return ok;
  };
  const DWORD asking = (mode | ENABLE_VIRTUAL_TERMINAL_INPUT) &
                       ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  // Flushed before the wait, or the queries could sit in the buffer until the deadline. A failure
  // here gives an answer without replies, not an exception.
  if (!SetConsoleMode(in, asking) || !write_text(out, graphics_queries()) ||
      std::fflush(out) != 0) {
    (void)put_back();
    return answer;
  }
  console_replies device(in);
  terminal_input input(device);
  input.asked(deadline);
  answer.replies = input.answer();
  // put_back() stands first so that it runs even where reading failed.
  if (!put_back() || device.failed) throw io_failure("console", EIO);
  return answer;
}

}  // namespace rawstretch
