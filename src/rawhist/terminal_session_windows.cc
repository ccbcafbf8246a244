// SPDX-License-Identifier: MIT
#include "terminal_session_windows.h"

#include "stop.h"
#include "stop_windows.h"

namespace rawstretch {

namespace terminal_session {

namespace {

// Set and read only while stops are held.
void (*session_put_back)(void*) = nullptr;
void* session_context = nullptr;

// The stop module is given a function without arguments, so this one supplies the context kept
// beside the session's function.
void put_back_on_stop() {
  if (session_put_back != nullptr) session_put_back(session_context);
}

}  // namespace

void begin(void (*put_back)(void*), void* context, HANDLE ctrl_c) {
  const stop_signals_held held;
  session_put_back = put_back;
  session_context = context;
  // Registered only once both pointers are set, and all under one hold, so a stop cannot pair one
  // session's function with another's context.
  on_stop_put_back_terminal(put_back_on_stop);
  if (ctrl_c != nullptr) on_ctrl_c_set_event(ctrl_c);
}

bool is_current(const void* context) {
  const stop_signals_held held;
  // After end() the context is null too, so without the first test a null `context` would match.
  return session_put_back != nullptr && session_context == context;
}

void end() {
  const stop_signals_held held;
  on_stop_put_back_terminal(nullptr);
  on_ctrl_c_set_event(nullptr);
  session_put_back = nullptr;
  session_context = nullptr;
}

}  // namespace terminal_session

}  // namespace rawstretch
