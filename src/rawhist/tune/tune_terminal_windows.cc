// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "console_windows.h"
#include "failure.h"
#include "stop.h"
#include "terminal_hints.h"
#include "terminal_input.h"
#include "terminal_session_windows.h"
#include "tune_terminal.h"
#include "windows_api.h"

namespace rawstretch {

namespace {

const char enter_screen[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
const char leave_screen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// The console's input while the view runs: changes of size, the mouse's
// records, Quick Edit off (the extended flags without it), no processed
// input (Ctrl-C a key).
constexpr DWORD view_input = ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS;

// Whether the view makes an event of `record`.
bool is_view_event(const INPUT_RECORD& record) {
  return record.EventType == WINDOW_BUFFER_SIZE_EVENT || record.EventType == MOUSE_EVENT ||
         (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown);
}

bool operator!=(const terminal_size& a, const terminal_size& b) {
  return a.columns != b.columns || a.rows != b.rows;
}

}  // namespace

// The console as the view's input_device: key and mouse records decoded
// here, the characters of virtual-terminal input (keys and replies) given
// as bytes.
struct tune_terminal::state : input_device {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  HANDLE screen = nullptr;  // the stand-in alternate screen, without escapes
  DWORD in_mode = 0;
  DWORD out_mode = 0;
  HANDLE ctrl_c = nullptr;  // set when Ctrl+C comes as a control event
  bool started = false;
  bool escapes = true;
  terminal_size shown;  // the window's size when the view last asked it (size())
  tune_key repeated;    // a key record standing for more than one press
  unsigned repeats_left = 0;
  bool left_down = false;   // the left mouse button, as the last mouse record had it
  bool drawn = false;       // the view drawn once
  std::string leave_first;  // written before leave_screen (on_leave)
  std::string queries;      // to send with the next draw (ask)
  std::chrono::milliseconds ask_for{0};
  // While the replies are read: the console gives the typed keys and the
  // terminal's replies as characters (virtual-terminal input), read for
  // the replies, the keys among them decoded as a terminal's bytes.
  bool vt_input = false;
  terminal_input input{*this};

  // The buffer the view draws on.
  HANDLE drawn_on() const { return screen != nullptr ? screen : out; }

  // The size of the console's window on it.
  terminal_size window_size() const { return known_or_assumed(size_of_console(drawn_on())); }

  input_clock::time_point now() override { return input_clock::now(); }

  // A console with scrollback reports a change of its buffer's size, not of
  // its window's: while no input comes, the window's size is looked at ten
  // times a second.
  device_input wait(std::optional<input_clock::time_point> until, std::size_t most) override {
    if (repeats_left > 0) {
      --repeats_left;
      return {device_input::kind::key, {}, repeated};
    }
    for (;;) {
      DWORD timeout = 100;
      if (until) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now()).count();
        timeout = static_cast<DWORD>(std::clamp<long long>(left, 0, 100));
      }
      const HANDLE watched[] = {in, ctrl_c};
      const DWORD waited = WaitForMultipleObjects(2, watched, FALSE, timeout);
      if (waited == WAIT_TIMEOUT) {
        if (most > 1 && window_size() != shown) return {device_input::kind::resized, {}, {}};
        if (until && now() >= *until) return {};
        continue;
      }
      if (waited == WAIT_OBJECT_0 + 1) {
        return {device_input::kind::key, {}, {tune_action::leave, 0}};
      }
      if (waited != WAIT_OBJECT_0) throw io_failure("console", EIO);
      INPUT_RECORD record;
      DWORD n = 0;
      if (!ReadConsoleInputW(in, &record, 1, &n)) throw io_failure("console", EIO);
      if (n == 0) continue;
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        return {device_input::kind::resized, {}, {}};
      }
      if (record.EventType == MOUSE_EVENT) {
        // Every mouse record is an event, one that moves nothing among them,
        // so that poll() need only look for records.
        const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
        SMALL_RECT window{0, 0, 0, 0};
        (void)console_window(drawn_on(), window);
        const tune_key key = decode_console_mouse(mouse.dwButtonState, mouse.dwEventFlags,
                                                  mouse.dwMousePosition.X - window.Left,
                                                  mouse.dwMousePosition.Y - window.Top, left_down);
        left_down = (mouse.dwButtonState & console_mouse::left_button) != 0;
        return {device_input::kind::key, {}, key};
      }
      if (!is_view_event(record)) continue;
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      if (vt_input && key.uChar.UnicodeChar != 0) {
        // Virtual-terminal input: the characters of keys and replies.
        const std::string typed = utf8_from_wide(std::wstring(1, key.uChar.UnicodeChar));
        std::string bytes;
        for (WORD k = 0; k < std::max<WORD>(key.wRepeatCount, 1); ++k) bytes += typed;
        return {device_input::kind::bytes, bytes, {}};
      }
      const tune_key pressed = decode_console_key(key.wVirtualKeyCode, key.uChar.UnicodeChar,
                                                  (key.dwControlKeyState & SHIFT_PRESSED) != 0);
      // A key held down faster than the view reads comes as one record that
      // counts the presses.
      if (key.wRepeatCount > 1) {
        repeated = pressed;
        repeats_left = key.wRepeatCount - 1u;
      }
      return {device_input::kind::key, {}, pressed};
    }
  }

  device_input poll() override {
    if (repeats_left > 0) return {device_input::kind::waiting, {}, {}};
    INPUT_RECORD records[64];
    DWORD n = 0;
    if (!PeekConsoleInputW(in, records, 64, &n)) return {};
    for (DWORD i = 0; i < n; ++i) {
      if (is_view_event(records[i])) return {device_input::kind::waiting, {}, {}};
    }
    return {};
  }

  // The answer taken: the console's own key records again.
  void answered() override {
    if (!vt_input) return;
    vt_input = false;
    if (!SetConsoleMode(in, view_input)) throw io_failure("console", EIO);
  }

  bool restore() {
    if (!started) return true;
    started = false;
    bool ok = true;
    if (screen != nullptr) {
      ok = SetConsoleActiveScreenBuffer(out) != 0;
      CloseHandle(screen);
      screen = nullptr;
    } else {
      ok = write_console(out, leave_first + leave_screen);
    }
    vt_input = false;
    ok = SetConsoleMode(out, out_mode) != 0 && ok;
    // Quick Edit and Insert, which the view turned off, come back only with
    // the extended flags, which GetConsoleMode may leave out of the mode it
    // reports.
    ok = SetConsoleMode(in, in_mode | ENABLE_EXTENDED_FLAGS) != 0 && ok;
    return ok;
  }
};

namespace {

void put_back_view(void* view) { (void)static_cast<tune_terminal::state*>(view)->restore(); }

// Puts the console back, and from here on a stop leaves it alone. Returns
// false where it could not be put back.
bool leave_console(tune_terminal::state& s) {
  // The replies still owed read first (a bounded wait), so that none is
  // left for the shell; a stop's handler, on another thread, cannot.
  if (s.started) s.input.drain();
  const stop_signals_held held;
  const bool ok = s.restore();
  if (terminal_session::is_current(&s)) terminal_session::end();
  return ok;
}

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Sends the queries that ask() holds, with virtual-terminal input on, which
// carries the replies; where the console refuses it, nothing is asked and
// the answer is at once that there is none.
void send_queries(tune_terminal::state& s) {
  if (s.queries.empty()) return;
  const std::string text = std::move(s.queries);
  s.queries.clear();
  if (!SetConsoleMode(s.in, view_input | ENABLE_VIRTUAL_TERMINAL_INPUT)) {
    s.input.asked(std::chrono::milliseconds(0));
    return;
  }
  s.vt_input = true;
  s.input.asked(s.ask_for);
  if (!write_console(s.out, text)) throw io_failure("console", EIO);
}

}  // namespace

tune_terminal::tune_terminal() : state_(std::make_unique<state>()) {
  state_->in = open_console(L"CONIN$");
  state_->out = open_console(L"CONOUT$");
  if (state_->in == INVALID_HANDLE_VALUE || state_->out == INVALID_HANDLE_VALUE ||
      !GetConsoleMode(state_->in, &state_->in_mode) ||
      !GetConsoleMode(state_->out, &state_->out_mode)) {
    if (state_->in != INVALID_HANDLE_VALUE) CloseHandle(state_->in);
    if (state_->out != INVALID_HANDLE_VALUE) CloseHandle(state_->out);
    throw failure(exit_bad_usage, "--tune", "needs a console to draw on and read keys from");
  }
  state_->ctrl_c = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (state_->ctrl_c == nullptr) {
    const DWORD error = GetLastError();
    CloseHandle(state_->in);
    CloseHandle(state_->out);
    throw io_failure("console", error == ERROR_NOT_ENOUGH_MEMORY ? ENOMEM : EIO);
  }
}

tune_terminal::~tune_terminal() {
  (void)leave_console(*state_);
  CloseHandle(state_->ctrl_c);
  CloseHandle(state_->in);
  CloseHandle(state_->out);
}

terminal_size tune_terminal::size() const {
  state_->shown = state_->window_size();
  return state_->shown;
}

// The console echoes nothing while no one reads it, and the keys typed
// meanwhile wait in its input buffer until the first draw drops them.
void tune_terminal::hold_keys() {}

void tune_terminal::say_loading() {}

void tune_terminal::start() {
  state& s = *state_;
  const stop_signals_held held;
  // Window input reports changes of size; mouse input the mouse's presses,
  // moves and releases, which Quick Edit (off: the extended flags without
  // it) would take for a selection; without processed input Ctrl-C arrives
  // as a key.
  if (!SetConsoleMode(s.in, view_input)) {
    throw io_failure("console", static_cast<int>(EIO));
  }
  s.started = true;
  // Ctrl+C typed in the view is a key (no processed input); as an event
  // (sent by another program, or by wine for the terminal's Ctrl+C) it
  // leaves the view the same way, through the run's thread.
  terminal_session::begin(put_back_view, &s, s.ctrl_c);
  s.escapes = SetConsoleMode(s.out, s.out_mode | ENABLE_PROCESSED_OUTPUT |
                                        ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  if (s.escapes) {
    if (!write_console(s.out, enter_screen)) throw io_failure("console", EIO);
    return;
  }
  s.screen =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (s.screen == INVALID_HANDLE_VALUE) {
    s.screen = nullptr;
    throw io_failure("console", EIO);
  }
  if (!SetConsoleActiveScreenBuffer(s.screen)) throw io_failure("console", EIO);
  CONSOLE_CURSOR_INFO cursor{1, FALSE};
  SetConsoleCursorInfo(s.screen, &cursor);
}

bool tune_terminal::escapes() const { return state_->escapes; }

pixel_size tune_terminal::pixels() const { return {}; }

bool tune_terminal::can_ask() const {
  return state_->escapes && environment_hints().windows_terminal;
}

void tune_terminal::ask(const std::string& queries, std::chrono::milliseconds deadline) {
  state& s = *state_;
  s.queries = queries;
  s.ask_for = deadline;
  if (s.drawn) {
    const stop_signals_held held;
    send_queries(s);
  }
}

const terminal_replies& tune_terminal::replies() const { return state_->input.replies(); }

void tune_terminal::on_leave(const std::string& bytes) {
  const stop_signals_held held;
  state_->leave_first = bytes.substr(0, 255);
}

void tune_terminal::draw(const std::string& text) {
  state& s = *state_;
  const stop_signals_held held;
  // Keys typed before the view was first seen (ahead of it, or while the
  // image loaded) were typed blind: they are dropped just before it goes
  // out.
  if (!s.drawn) {
    (void)FlushConsoleInputBuffer(s.in);
    s.repeats_left = 0;
    s.input.drop_keys();
    s.drawn = true;
  }
  send_queries(s);
  if (s.screen == nullptr) {
    if (!write_console(s.out, text)) throw io_failure("console", EIO);
    return;
  }
  // Plain characters, one to a column: each row of the window written in
  // place, padded, wherever the window shows the buffer.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(s.screen, &info)) throw io_failure("console", EIO);
  const SMALL_RECT window = info.srWindow;
  const auto columns = static_cast<std::size_t>(window.Right - window.Left + 1);
  std::size_t start = 0;
  for (SHORT row = window.Top; row <= window.Bottom; ++row) {
    std::string line;
    if (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      line = text.substr(start, end - start);
      start = end + 1;
    }
    line.resize(columns, ' ');
    const std::wstring wide = wide_from_utf8(line);
    DWORD n = 0;
    if (!WriteConsoleOutputCharacterW(s.screen, wide.data(), static_cast<DWORD>(wide.size()),
                                      COORD{window.Left, row}, &n)) {
      throw io_failure("console", EIO);
    }
  }
}

tune_event tune_terminal::next(std::optional<input_clock::time_point> until) {
  return state_->input.next(until);
}

input_clock::time_point tune_terminal::now() { return input_clock::now(); }

bool tune_terminal::pending() { return state_->input.pending(); }

void tune_terminal::finish() {
  if (!leave_console(*state_)) throw io_failure("console", EIO);
}

}  // namespace rawstretch
