// SPDX-License-Identifier: MIT
// Console control events reach the handler on a thread of their own while
// the run's thread goes on. The handler cleans up inside the guard that the
// run holds around each write or draw (stop_signals_held) and ends the
// process there, so it never meets a write half done; a further event waits
// on the guard until the process has ended.
#include "stop_windows.h"

#include <cstdint>

#include "stop.h"

namespace rawstretch {

namespace {

enum class stop_action { leave_alone, remove_output, cut_output };

// What a stop does, read and written only inside the guard.
struct stop_state {
  CRITICAL_SECTION guard;
  stop_action action = stop_action::leave_alone;
  HANDLE output = INVALID_HANDLE_VALUE;
  std::uint64_t line_length = 0;
  void (*put_back)() = nullptr;
  HANDLE ctrl_c_event = nullptr;

  stop_state() { InitializeCriticalSection(&guard); }
};

// Made by the run's thread before the handler can run; never destroyed, so a
// handler still running at exit finds it whole.
stop_state& state() {
  static stop_state shared;
  return shared;
}

void clean_up_output(const stop_state& s) {
  switch (s.action) {
    case stop_action::remove_output:
      // Through the handle: this run's file goes, whatever has its name now.
      remove_on_close(s.output);
      break;
    case stop_action::cut_output: {
      LARGE_INTEGER size{};
      if (GetFileSizeEx(s.output, &size) && size.QuadPart > 0) {
        const auto bytes = static_cast<std::uint64_t>(size.QuadPart);
        FILE_END_OF_FILE_INFO end{};
        end.EndOfFile.QuadPart = static_cast<LONGLONG>(bytes / s.line_length * s.line_length);
        (void)SetFileInformationByHandle(s.output, FileEndOfFileInfo, &end, sizeof end);
      }
      break;
    }
    case stop_action::leave_alone:
      break;
  }
}

BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      break;
    default:
      return FALSE;
  }
  stop_state& s = state();
  // Waits for a write, cut or draw in flight.
  EnterCriticalSection(&s.guard);
  if (event == CTRL_C_EVENT && s.ctrl_c_event != nullptr && SetEvent(s.ctrl_c_event)) {
    LeaveCriticalSection(&s.guard);
    return TRUE;
  }
  // Entered for good.
  if (s.put_back != nullptr) s.put_back();
  clean_up_output(s);
  // The status cmd takes as Ctrl+C's; nothing is left unflushed.
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

void remove_on_close(HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return;
  FILE_DISPOSITION_INFO gone{};
  gone.DeleteFile = TRUE;
  (void)SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone);
}

stop_signals_held::stop_signals_held() { EnterCriticalSection(&state().guard); }

stop_signals_held::~stop_signals_held() { LeaveCriticalSection(&state().guard); }

void catch_stop_signals() {
  (void)state();
  // Ctrl+C that the caller turned off stays off: Windows calls no handler.
  (void)SetConsoleCtrlHandler(on_console_event, TRUE);
}

void on_stop_remove(int fd, const std::string&) {
  const stop_signals_held held;
  stop_state& s = state();
  s.output = handle_of(fd);
  // Only a file is removed, never a device such as NUL or CON.
  s.action = GetFileType(s.output) == FILE_TYPE_DISK ? stop_action::remove_output
                                                     : stop_action::leave_alone;
}

void on_stop_keep_whole_lines(int fd, std::uint64_t line_length) {
  const stop_signals_held held;
  stop_state& s = state();
  s.output = handle_of(fd);
  s.line_length = line_length;
  s.action = s.output == INVALID_HANDLE_VALUE || line_length == 0 ? stop_action::leave_alone
                                                                  : stop_action::cut_output;
}

void on_stop_leave_alone() {
  const stop_signals_held held;
  state().action = stop_action::leave_alone;
}

void on_stop_put_back_terminal(void (*put_back)()) {
  const stop_signals_held held;
  state().put_back = put_back;
}

void on_ctrl_c_set_event(HANDLE key_event) {
  const stop_signals_held held;
  state().ctrl_c_event = key_event;
}

}  // namespace rawstretch
