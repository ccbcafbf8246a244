// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "console_windows.h"
#include "failure.h"
#include "stop.h"
#include "stop_windows.h"
#include "tune_terminal.h"
#include "windows_api.h"

namespace rawstretch {

namespace {

const char enter_screen[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
const char leave_screen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

using clock_type = std::chrono::steady_clock;

// How long a lone Esc typed as a byte waits for the rest of a key's sequence.
constexpr std::chrono::milliseconds escape_wait{100};

// The console's input while the view runs: changes of size, the mouse's
// records, Quick Edit off (the extended flags without it), no processed
// input (Ctrl-C a key).
constexpr DWORD view_input = ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS;

}  // namespace

struct tune_terminal::state {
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
  bool left_down = false;  // the left mouse button, as the last mouse record had it
  bool drawn = false;      // the view drawn once
  std::string leave_first;  // written before leave_screen (on_leave)
  std::string queries;      // to send with the next draw (ask)
  std::chrono::milliseconds ask_for{0};
  // While the replies are read: the console gives the typed keys and the
  // terminal's replies as characters (virtual-terminal input), read for
  // the replies, the keys among them decoded as a terminal's bytes.
  bool vt_input = false;
  std::optional<reply_reader> reader;
  std::optional<clock_type::time_point> deadline;  // until answered is returned
  terminal_replies replies;
  key_stream keys;
  std::optional<tune_key> ahead;  // a key pending() took from the keys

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

// The view on the console, which a stop puts back: set and read only while
// stops are held (the run's thread changes the console only so too).
tune_terminal::state* active = nullptr;

void put_back_active() {
  if (active != nullptr) (void)active->restore();
}

// Puts the console back, and from here on a stop leaves it alone. Returns
// false where it could not be put back.
bool leave_console(tune_terminal::state& s) {
  const stop_signals_held held;
  const bool ok = s.restore();
  if (active == &s) {
    on_stop_put_back_terminal(nullptr);
    on_ctrl_c_set_event(nullptr);
    active = nullptr;
  }
  return ok;
}

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

bool operator!=(const terminal_size& a, const terminal_size& b) {
  return a.columns != b.columns || a.rows != b.rows;
}

// The buffer the view draws on.
HANDLE drawn_on(const tune_terminal::state& s) { return s.screen != nullptr ? s.screen : s.out; }

// The size of the console's window on it.
terminal_size window_size(const tune_terminal::state& s) {
  return known_or_assumed(size_of_console(drawn_on(s)));
}

// Sends the queries that ask() holds, with virtual-terminal input on, which
// carries the replies; where the console refuses it, nothing is asked and
// the answer is at once that there is none.
void send_queries(tune_terminal::state& s) {
  if (s.queries.empty()) return;
  const std::string text = std::move(s.queries);
  s.queries.clear();
  s.deadline = clock_type::now();
  if (!SetConsoleMode(s.in, view_input | ENABLE_VIRTUAL_TERMINAL_INPUT)) return;
  s.vt_input = true;
  s.reader.emplace();
  s.deadline = clock_type::now() + s.ask_for;
  if (!write_console(s.out, text)) throw io_failure("console", EIO);
}

// The characters a key record types, to the reader of the replies, and what
// it finds no reply to the keys.
void route(tune_terminal::state& s, const std::string& bytes) {
  if (!s.reader) {
    s.keys.add(bytes);
    return;
  }
  s.reader->add(bytes);
  s.keys.add(s.reader->take_keys());
}

bool answer_due(const tune_terminal::state& s) {
  return s.deadline && (!s.reader || s.reader->complete() || clock_type::now() >= *s.deadline);
}

// The end of the wait for the replies: what came is what there is, and the
// console's own key records again.
void take_answer(tune_terminal::state& s) {
  s.deadline.reset();
  if (s.reader) {
    s.replies = s.reader->replies();
    s.reader->finish();
    s.keys.add(s.reader->take_keys());
    s.reader.reset();
  }
  if (s.vt_input) {
    s.vt_input = false;
    if (!SetConsoleMode(s.in, view_input)) throw io_failure("console", EIO);
  }
}

std::optional<tune_key> next_key(tune_terminal::state& s, bool more_may_come) {
  if (s.ahead) {
    const std::optional<tune_key> key = s.ahead;
    s.ahead.reset();
    return key;
  }
  return s.keys.next(more_may_come);
}

// Whether next() makes an event of `record`.
bool is_view_event(const INPUT_RECORD& record) {
  return record.EventType == WINDOW_BUFFER_SIZE_EVENT || record.EventType == MOUSE_EVENT ||
         (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown);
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
  state_->shown = window_size(*state_);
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
  active = &s;
  on_stop_put_back_terminal(put_back_active);
  // Ctrl+C typed in the view is a key (no processed input); as an event
  // (sent by another program, or by wine for the terminal's Ctrl+C) it
  // leaves the view the same way, through the run's thread.
  on_ctrl_c_set_event(s.ctrl_c);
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
  return state_->escapes && std::getenv("WT_SESSION") != nullptr;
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

const terminal_replies& tune_terminal::replies() const { return state_->replies; }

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

tune_event tune_terminal::next() {
  state& s = *state_;
  if (s.repeats_left > 0) {
    --s.repeats_left;
    return {tune_event::kind::key, s.repeated};
  }
  for (;;) {
    if (answer_due(s)) {
      take_answer(s);
      return {tune_event::kind::answered, {}};
    }
    if (const std::optional<tune_key> key = next_key(s, true)) {
      return {tune_event::kind::key, *key};
    }
    // A console with scrollback reports a change of its buffer's size, not
    // of its window's: while no input comes, the window's size is looked
    // at ten times a second; the replies are waited for until their
    // deadline, a lone Esc typed as a byte a tenth of a second.
    const bool lone_escape = s.keys.waiting() || (s.reader && s.reader->holds_lone_escape());
    const clock_type::time_point now = clock_type::now();
    DWORD timeout = 100;
    if (s.deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*s.deadline - now).count();
      timeout = static_cast<DWORD>(std::clamp<long long>(left, 0, 100));
    }
    const HANDLE watched[] = {s.in, s.ctrl_c};
    const DWORD waited = WaitForMultipleObjects(2, watched, FALSE, timeout);
    if (waited == WAIT_TIMEOUT) {
      if (lone_escape && clock_type::now() >= now + escape_wait) {
        if (s.reader && s.reader->holds_lone_escape()) {
          s.reader->finish();
          s.keys.add(s.reader->take_keys());
        }
        if (const std::optional<tune_key> key = s.keys.next(false)) {
          return {tune_event::kind::key, *key};
        }
      }
      if (window_size(s) != s.shown) return {tune_event::kind::resized, {}};
      continue;
    }
    if (waited == WAIT_OBJECT_0 + 1) return {tune_event::kind::key, {tune_action::leave, 0}};
    if (waited != WAIT_OBJECT_0) throw io_failure("console", EIO);
    INPUT_RECORD record;
    DWORD n = 0;
    if (!ReadConsoleInputW(s.in, &record, 1, &n)) throw io_failure("console", EIO);
    if (n == 0) continue;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) return {tune_event::kind::resized, {}};
    if (record.EventType == MOUSE_EVENT) {
      // Every mouse record is an event, one that moves nothing among them,
      // so that pending() need only look for records.
      const MOUSE_EVENT_RECORD& mouse = record.Event.MouseEvent;
      SMALL_RECT window{0, 0, 0, 0};
      (void)console_window(drawn_on(s), window);
      const tune_key key = decode_console_mouse(mouse.dwButtonState, mouse.dwEventFlags,
                                                mouse.dwMousePosition.X - window.Left,
                                                mouse.dwMousePosition.Y - window.Top, s.left_down);
      s.left_down = (mouse.dwButtonState & console_mouse::left_button) != 0;
      return {tune_event::kind::key, key};
    }
    if (!is_view_event(record)) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (s.vt_input && key.uChar.UnicodeChar != 0) {
      // Virtual-terminal input: the characters of keys and replies.
      const std::string typed = utf8_from_wide(std::wstring(1, key.uChar.UnicodeChar));
      for (WORD k = 0; k < std::max<WORD>(key.wRepeatCount, 1); ++k) route(s, typed);
      continue;
    }
    const tune_key pressed = decode_console_key(key.wVirtualKeyCode, key.uChar.UnicodeChar,
                                                (key.dwControlKeyState & SHIFT_PRESSED) != 0);
    // A key held down faster than the view reads comes as one record that
    // counts the presses.
    if (key.wRepeatCount > 1) {
      s.repeated = pressed;
      s.repeats_left = key.wRepeatCount - 1u;
    }
    return {tune_event::kind::key, pressed};
  }
}

bool tune_terminal::pending() {
  state& s = *state_;
  if (s.repeats_left > 0 || s.ahead || answer_due(s)) return true;
  s.ahead = s.keys.next(true);
  if (s.ahead) return true;
  INPUT_RECORD records[64];
  DWORD n = 0;
  if (!PeekConsoleInputW(s.in, records, 64, &n)) return false;
  for (DWORD i = 0; i < n; ++i) {
    if (is_view_event(records[i])) return true;
  }
  return false;
}

void tune_terminal::finish() {
  if (!leave_console(*state_)) throw io_failure("console", EIO);
}

}  // namespace rawstretch
