// SPDX-License-Identifier: MIT
#include "tune_terminal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "failure.h"
#include "interruption.h"
#include "tune_view.h"

#ifdef _WIN32
#include "console.h"
#include "windows_api.h"
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace rawstretch {

namespace {

const char enter_screen[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
const char leave_screen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

}  // namespace

#ifdef _WIN32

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

  bool restore() {
    if (!started) return true;
    started = false;
    bool ok = true;
    if (screen != nullptr) {
      ok = SetConsoleActiveScreenBuffer(out) != 0;
      CloseHandle(screen);
      screen = nullptr;
    } else {
      ok = write_console(out, leave_screen);
    }
    ok = SetConsoleMode(out, out_mode) != 0 && ok;
    // Quick Edit and Insert, which the view turned off, come back only with
    // the extended flags, which GetConsoleMode may leave out of the mode it
    // reports.
    ok = SetConsoleMode(in, in_mode | ENABLE_EXTENDED_FLAGS) != 0 && ok;
    return ok;
  }
};

namespace {

// The view's console is changed by the run's thread (start, draw, finish)
// and, on a control event, by the handler's thread, which Windows makes for
// it. Each holds this lock while it does; the handler takes it for good.
CRITICAL_SECTION& console_lock() {
  static struct lock {
    CRITICAL_SECTION section;
    lock() { InitializeCriticalSection(&section); }
  } shared;
  return shared.section;
}

class console_locked {
 public:
  console_locked() { EnterCriticalSection(&console_lock()); }
  ~console_locked() { LeaveCriticalSection(&console_lock()); }
  console_locked(const console_locked&) = delete;
  console_locked& operator=(const console_locked&) = delete;
};

tune_terminal::state* active = nullptr;  // the view on the console, under the lock

// Ctrl+C typed in the view is a key (no processed input). As an event
// (sent by another program, or by wine for the terminal's Ctrl+C) it
// leaves the view the same way, through the run's thread. Ctrl+Break, the
// console closed, a logoff or shutdown: once a draw in flight is done, the
// console is put back and the process ends as Windows ends a console
// program on Ctrl+C, while the lock keeps the run's thread from drawing
// again.
BOOL WINAPI on_console_event(DWORD event) {
  if (!is_console_stop_event(event)) return FALSE;
  EnterCriticalSection(&console_lock());
  if (event == CTRL_C_EVENT && active != nullptr && active->started && SetEvent(active->ctrl_c)) {
    LeaveCriticalSection(&console_lock());
    return TRUE;
  }
  if (active != nullptr) (void)active->restore();
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

bool operator!=(const terminal_size& a, const terminal_size& b) {
  return a.columns != b.columns || a.rows != b.rows;
}

// The console's window on the buffer the view draws on.
bool window_of(const tune_terminal::state& s, SMALL_RECT& window) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(s.screen != nullptr ? s.screen : s.out, &info)) return false;
  window = info.srWindow;
  return true;
}

// The size of that window.
terminal_size window_size(const tune_terminal::state& s) {
  SMALL_RECT window;
  if (!window_of(s, window)) return {80, 25};
  return {window.Right - window.Left + 1, window.Bottom - window.Top + 1};
}

// Whether next() makes an event of `record`.
bool an_event(const INPUT_RECORD& record) {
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
  {
    const console_locked locked;
    (void)state_->restore();
    if (active == state_.get()) {
      SetConsoleCtrlHandler(on_console_event, FALSE);
      active = nullptr;
    }
  }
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
  const console_locked locked;
  // Window input reports changes of size; mouse input the mouse's presses,
  // moves and releases, which Quick Edit (off: the extended flags without
  // it) would take for a selection; without processed input Ctrl-C arrives
  // as a key.
  if (!SetConsoleMode(s.in, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS)) {
    throw io_failure("console", static_cast<int>(EIO));
  }
  s.started = true;
  active = &s;
  SetConsoleCtrlHandler(on_console_event, TRUE);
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

void tune_terminal::draw(const std::string& screen) {
  state& s = *state_;
  const console_locked locked;
  // Keys typed before the view was first seen (ahead of it, or while the
  // image loaded) were typed blind: they are dropped just before it goes
  // out.
  if (!s.drawn) {
    (void)FlushConsoleInputBuffer(s.in);
    s.repeats_left = 0;
    s.drawn = true;
  }
  if (s.screen == nullptr) {
    if (!write_console(s.out, screen_update(screen, window_size(s)))) {
      throw io_failure("console", EIO);
    }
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
    if (start < screen.size()) {
      std::size_t end = screen.find('\n', start);
      if (end == std::string::npos) end = screen.size();
      line = screen.substr(start, end - start);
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
    // A console with scrollback reports a change of its buffer's size, not
    // of its window's: while no input comes, the window's size is looked
    // at ten times a second.
    const HANDLE watched[] = {s.in, s.ctrl_c};
    const DWORD waited = WaitForMultipleObjects(2, watched, FALSE, 100);
    if (waited == WAIT_TIMEOUT) {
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
      (void)window_of(s, window);
      const tune_key key = decode_console_mouse(mouse.dwButtonState, mouse.dwEventFlags,
                                                mouse.dwMousePosition.X - window.Left,
                                                mouse.dwMousePosition.Y - window.Top, s.left_down);
      s.left_down = (mouse.dwButtonState & console_mouse::left_button) != 0;
      return {tune_event::kind::key, key};
    }
    if (!an_event(record)) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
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
  if (s.repeats_left > 0) return true;
  INPUT_RECORD records[64];
  DWORD n = 0;
  if (!PeekConsoleInputW(s.in, records, 64, &n)) return false;
  for (DWORD i = 0; i < n; ++i) {
    if (an_event(records[i])) return true;
  }
  return false;
}

void tune_terminal::finish() {
  const console_locked locked;
  if (!state_->restore()) throw io_failure("console", EIO);
}

#else

namespace {

// Bracketed paste: pasted text comes between markers, and is no key.
const char paste_on[] = "\x1b[?2004h";
// The mouse: presses, releases and moves with a button down (1002),
// reported in the SGR form (1006), which has no limit on the coordinates.
const char mouse_on[] = "\x1b[?1002h\x1b[?1006h";
// The view undone: the mouse and bracketed paste off, then leave_screen.
const char leave_view[] = "\x1b[?1006l\x1b[?1002l\x1b[?2004l\x1b[0m\x1b[?25h\x1b[?1049l";
// The line the cursor is on erased: the notice that the image is loading.
const char erase_line[] = "\r\x1b[K";
const char loading_notice[] = "rawhist: reading the image...";

// Signals reach the loop through a pipe, which poll() watches with the
// terminal: nothing but a write() happens in the handler.
int signal_pipe[2] = {-1, -1};

extern "C" void on_signal(int number) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  if (write(signal_pipe[1], &byte, 1) < 0) {
    // A full pipe already holds a signal to act on.
  }
  errno = saved;
}

// What the terminal shows that was not there before, for the handlers that
// put it back themselves.
enum shown_now : int {
  as_before,        // nothing
  modes_changed,    // the modes only
  loading_noticed,  // the modes and the notice that the image is loading
  view_on,          // the modes and the view
};

// Read by the handlers that put the terminal back themselves: those of the
// fault signals, and while the image loads those of every stop signal and
// of SIGTSTP, when no loop is there to notice a signal. rescue_fd is set
// after the rest and cleared before they change, so that a handler that
// finds it finds them whole.
volatile std::sig_atomic_t rescue_fd = -1;
volatile std::sig_atomic_t rescue_shown = as_before;
termios rescue_saved{};   // the modes to put back
termios rescue_held{};    // the modes while the image loads
char rescue_notice[128];  // the notice as written, to write again after a stop
volatile std::sig_atomic_t rescue_notice_size = 0;

// Writes `size` bytes from a handler, as far as the terminal takes them.
void write_in_handler(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Puts the terminal back from a handler, with calls that are safe there;
// returns what it showed. A view half drawn is left with its escape cut
// short, which the Esc that starts leave_view ends.
int rescue_terminal() {
  const int fd = rescue_fd;
  const int shown = rescue_shown;
  if (fd < 0 || shown == as_before) return shown;
  if (shown == view_on) write_in_handler(fd, leave_view, sizeof leave_view - 1);
  if (shown == loading_noticed) write_in_handler(fd, erase_line, sizeof erase_line - 1);
  (void)tcsetattr(fd, TCSANOW, &rescue_saved);
  return shown;
}

// Stops the whole job, as the terminal does for a Ctrl-Z typed in its usual
// mode: SIGTSTP to every process of this process group (the others of a
// pipeline too, so that the shell sees the job stopped and takes the
// terminal back), this one stopping as soon as the signal, which must have
// its default action, is let through. Safe in a handler. In an orphaned
// process group (no shell to go back to) it does nothing.
void stop_job() {
  (void)kill(0, SIGTSTP);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigset_t before;
  (void)sigprocmask(SIG_UNBLOCK, &stop, &before);
  (void)sigprocmask(SIG_SETMASK, &before, nullptr);
}

// A fault, or a stop signal while the image loads: the terminal put back,
// then the process ended by the signal.
extern "C" void rescue_and_end(int number) {
  (void)rescue_terminal();
  (void)signal(number, SIG_DFL);
  (void)raise(number);
}

// SIGTSTP (Ctrl-Z) while the image loads: the terminal put back and the job
// stopped; once it continues, the keys held and the notice written again.
// Continued in the background, setting the modes stops the process again
// until it is brought to the foreground.
extern "C" void rescue_and_stop(int) {
  const int saved_errno = errno;
  const int shown = rescue_terminal();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction caught {};
  (void)sigaction(SIGTSTP, &stop, &caught);
  stop_job();
  (void)sigaction(SIGTSTP, &caught, nullptr);
  const int fd = rescue_fd;
  if (fd >= 0 && shown != as_before) {
    while (tcsetattr(fd, TCSANOW, &rescue_held) != 0 && errno == EINTR) {
    }
    if (shown == loading_noticed) {
      write_in_handler(fd, rescue_notice, static_cast<std::size_t>(rescue_notice_size));
    }
  }
  errno = saved_errno;
}

// The signals held off while a handler of the view runs: the stop signals
// and SIGTSTP, so that none of them interrupts another's.
sigset_t handled_mask() {
  sigset_t mask;
  sigemptyset(&mask);
  for (const int number : stop_signals()) sigaddset(&mask, number);
  sigaddset(&mask, SIGTSTP);
  return mask;
}

// Sets the terminal's modes. A background process doing so is stopped
// (SIGTTOU) until it is brought to the foreground, and the call then
// returns EINTR, since the return is a signal (SIGCONT): it is made again.
int set_modes(int fd, int when, const termios& modes) {
  int result = 0;
  do {
    result = tcsetattr(fd, when, &modes);
  } while (result != 0 && errno == EINTR);
  return result;
}

bool write_all(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

struct tune_terminal::state {
  int fd = -1;
  termios saved{};  // the modes before hold_keys(), put back on every way out
  termios held{};   // the modes while the image loads: no echo
  termios raw{};    // the modes of the view
  // The signals whose handling was changed, with what to put back.
  std::vector<std::pair<int, struct sigaction> > old_actions;
  bool holding = false;      // hold_keys() done: signals caught, until restore()
  bool changed = false;      // the modes (and perhaps the screen) not as before
  bool noticed = false;      // the notice that the image is loading shown
  bool shown = false;        // raw modes and the view's screen on
  bool can_suspend = false;  // SIGTSTP not ignored by the caller
  bool drawn = false;        // the view drawn once
  bool redraw = false;       // back from a stop: the screen is to be drawn again
  bool to_show = false;      // stopped by the view itself: to be shown again
  bool hung_up = false;      // the terminal's input has ended
  key_stream keys;
  std::optional<tune_key> ahead;  // a key pending() took from the keys

  // Handles signal `number` with `handler` from here until restore(): where
  // it has its default action, or with `unless_ignored` wherever it is not
  // ignored (a signal the caller chose to ignore, as nohup does or a shell
  // without job control does SIGTSTP, stays ignored; one a host program
  // handles itself stays its own). A signal taken already only changes
  // handler. Returns whether `handler` handles it.
  bool take(int number, void (*handler)(int), bool unless_ignored) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = handled_mask();
    for (const auto& taken : old_actions) {
      if (taken.first == number) return sigaction(number, &action, nullptr) == 0;
    }
    struct sigaction previous {};
    if (sigaction(number, nullptr, &previous) != 0) return false;
    const bool plain = (previous.sa_flags & SA_SIGINFO) == 0;
    if (!plain || previous.sa_handler == SIG_IGN) return false;
    if (!unless_ignored && previous.sa_handler != SIG_DFL) return false;
    if (sigaction(number, &action, nullptr) != 0) return false;
    old_actions.emplace_back(number, previous);
    return true;
  }

  // Raw modes, then the alternate screen with the cursor hidden, bracketed
  // paste on and the mouse reported; the notice that the image is loading
  // erased first. Throws failure if the terminal refuses.
  void show() {
    changed = shown = true;  // from here on, put back whatever happens
    rescue_shown = noticed ? loading_noticed : modes_changed;
    if (set_modes(fd, TCSANOW, raw) != 0) throw io_failure("terminal", errno);
    rescue_shown = view_on;
    std::string text = std::string(enter_screen) + paste_on + mouse_on;
    if (noticed) text.insert(0, erase_line);
    noticed = false;
    errno = 0;
    if (!write_all(fd, text)) throw io_failure("terminal", errno != 0 ? errno : EIO);
  }

  // Reads what the terminal has for the keys; false where nothing came
  // (EINTR, EAGAIN). Its end, or a hang-up, sets hung_up.
  bool read_some() {
    char bytes[4096];
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (n < 0 && errno != EIO) throw io_failure("terminal", errno);
    if (n <= 0) {
      hung_up = true;
      return false;
    }
    keys.add(std::string_view(bytes, static_cast<std::size_t>(n)));
    return true;
  }

  // The next key complete in what was read, if any.
  std::optional<tune_key> next_key() {
    if (ahead) {
      const std::optional<tune_key> key = ahead;
      ahead.reset();
      return key;
    }
    return keys.next(true);
  }

  // The terminal as it was before hold_keys(): the view or the notice gone,
  // the modes as they were. Returns false, with errno set, if it could not
  // be put back.
  bool put_back() {
    if (!changed) return true;
    changed = false;
    rescue_shown = modes_changed;  // a signal meanwhile puts back the modes
    const std::string text = shown ? leave_view : noticed ? erase_line : "";
    shown = noticed = false;
    errno = 0;
    bool ok = write_all(fd, text);
    int error = errno;
    if (set_modes(fd, TCSADRAIN, saved) != 0) {
      ok = false;
      if (error == 0) error = errno;
    }
    rescue_shown = as_before;
    errno = error;
    return ok;
  }

  // Puts the terminal back and stops the whole job, as SIGTSTP's default
  // action does for a Ctrl-Z typed in the terminal's usual mode (a shell
  // then takes the terminal). Once continued, the view is shown again by
  // take_signals(), after the signals that came meanwhile: a SIGTERM sent
  // with the SIGCONT (kill of a stopped job) ends it at once, with the
  // terminal still as the shell has it.
  void suspend() {
    (void)put_back();  // a terminal that cannot be written to is stopped all the same
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction caught {};
    (void)sigaction(SIGTSTP, &stop, &caught);
    // In an orphaned process group this does nothing, and the view goes on.
    stop_job();
    (void)sigaction(SIGTSTP, &caught, nullptr);
    to_show = true;
  }

  // Acts on the signals noted: throws interrupted for one that ends the
  // process (the terminal is put back as the object goes, then the entry
  // point ends the process by the signal), stops for SIGTSTP. Returns true
  // where the screen is to be drawn again: a change of size, or the process
  // continued (the modes, which a shell may have changed while it was
  // stopped, are then set again). Continued in the background, setting them
  // stops the process again until it is brought to the foreground, as
  // less does.
  bool take_signals() {
    for (;;) {
      bool stop = false;
      bool continued = false;
      int ending = 0;
      unsigned char number = 0;
      while (read(signal_pipe[0], &number, 1) == 1) {
        if (number == SIGWINCH) {
          redraw = true;
        } else if (number == SIGCONT) {
          continued = true;
        } else if (number == SIGTSTP) {
          stop = true;
        } else if (ending == 0) {
          ending = number;
        }
      }
      if (ending != 0) throw interrupted{ending};
      if (to_show) {
        to_show = false;
        show();
        redraw = true;
      } else if (continued && shown) {
        if (set_modes(fd, TCSANOW, raw) != 0) throw io_failure("terminal", errno);
        redraw = true;
      }
      if (!stop) break;
      suspend();  // then the signals that came meanwhile, SIGCONT among them
    }
    const bool draw = redraw;
    redraw = false;
    return draw;
  }

  // Returns false, with errno set, if the terminal could not be put back.
  bool restore() {
    if (!holding) return true;
    holding = false;
    const bool ok = put_back();
    const int error = errno;
    rescue_fd = -1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    for (auto taken = old_actions.rbegin(); taken != old_actions.rend(); ++taken) {
      (void)sigaction(taken->first, &taken->second, nullptr);
    }
    old_actions.clear();
    for (int& end : signal_pipe) {
      if (end >= 0) close(end);
      end = -1;
    }
    errno = error;
    return ok;
  }
};

tune_terminal::tune_terminal() : state_(std::make_unique<state>()) {
  state_->fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Opened where a closed standard stream was, the terminal would be taken
  // for it: the bounds printed on the screen with a success status, or the
  // image read from the keyboard. It moves above them, and the stream stays
  // closed.
  if (state_->fd >= 0 && state_->fd <= STDERR_FILENO) {
    const int moved = fcntl(state_->fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    close(state_->fd);
    state_->fd = moved;
    errno = error;
  }
  if (state_->fd < 0 || tcgetattr(state_->fd, &state_->saved) != 0) {
    const int error = errno;
    if (state_->fd >= 0) close(state_->fd);
    throw failure(exit_bad_usage, "--tune",
                  std::string("needs a terminal to draw on and read keys from (/dev/tty: ") +
                      std::strerror(error) + ")");
  }
}

tune_terminal::~tune_terminal() {
  (void)state_->restore();
  close(state_->fd);
}

terminal_size tune_terminal::size() const {
  winsize size{};
  if (ioctl(state_->fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    return {80, 24};
  }
  return {size.ws_col, size.ws_row};
}

void tune_terminal::hold_keys() {
  state& s = *state_;
  if (s.holding) return;
  s.holding = true;  // from here on, restore() puts back what follows
  rescue_saved = s.saved;
  s.held = s.saved;
  s.held.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  rescue_held = s.held;
  rescue_shown = modes_changed;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  rescue_fd = s.fd;
  // No loop notices a signal while the image loads: each handler puts the
  // terminal back itself.
  for (const int number : stop_signals()) (void)s.take(number, rescue_and_end, false);
  s.can_suspend = s.take(SIGTSTP, rescue_and_stop, true);
  s.changed = true;
  if (set_modes(s.fd, TCSANOW, s.held) != 0) throw io_failure("terminal", errno);
}

void tune_terminal::say_loading() {
  state& s = *state_;
  if (!s.holding || s.shown || s.noticed) return;
  // One line, cut to the width so that erasing it erases it all.
  std::string text = loading_notice;
  const auto columns = static_cast<std::size_t>(size().columns);
  text.resize(std::min(text.size(), columns > 1 ? columns - 1 : 0));
  text.insert(0, "\r");
  rescue_notice_size =
      static_cast<std::sig_atomic_t>(text.copy(rescue_notice, sizeof rescue_notice));
  s.noticed = true;
  rescue_shown = loading_noticed;
  errno = 0;
  if (!write_all(s.fd, text)) throw io_failure("terminal", errno != 0 ? errno : EIO);
}

void tune_terminal::start() {
  state& s = *state_;
  hold_keys();
  if (pipe(signal_pipe) != 0) throw io_failure("signal pipe", errno);
  for (int end : signal_pipe) {
    (void)fcntl(end, F_SETFD, FD_CLOEXEC);
    (void)fcntl(end, F_SETFL, O_NONBLOCK);
  }
  // From here on the loop acts on the signals, but for the faults, whose
  // handler still puts the terminal back itself.
  for (const int number : stop_signals()) {
    if (!is_fault_signal(number)) (void)s.take(number, on_signal, false);
  }
  if (s.can_suspend) s.can_suspend = s.take(SIGTSTP, on_signal, true);
  for (const int number : {SIGWINCH, SIGCONT}) (void)s.take(number, on_signal, true);
  // Keys as they are typed: no echo, no line editing, Ctrl-C, Ctrl-\ and
  // Ctrl-Z as keys, Enter as '\r'; output as before.
  s.raw = s.saved;
  s.raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  s.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  s.raw.c_cc[VMIN] = 1;
  s.raw.c_cc[VTIME] = 0;
  s.show();
}

bool tune_terminal::escapes() const { return true; }

void tune_terminal::draw(const std::string& screen) {
  state& s = *state_;
  const std::string text = screen_update(screen, size());
  // Keys typed before the view was first seen (ahead of it, or while the
  // image loaded) were typed blind: they are dropped just before it goes
  // out.
  if (!s.drawn) {
    (void)tcflush(s.fd, TCIFLUSH);
    s.keys = key_stream();
    s.ahead.reset();
    s.drawn = true;
  }
  errno = 0;
  if (!write_all(s.fd, text)) throw io_failure("terminal", errno != 0 ? errno : EIO);
}

tune_event tune_terminal::next() {
  state& s = *state_;
  for (;;) {
    if (s.take_signals()) return {tune_event::kind::resumed, {}};
    while (const std::optional<tune_key> key = s.next_key()) {
      if (key->action != tune_action::suspend) return {tune_event::kind::key, *key};
      if (s.can_suspend) s.suspend();  // else Ctrl-Z means nothing, as SIGTSTP does
      if (s.take_signals()) return {tune_event::kind::resumed, {}};
    }
    if (s.hung_up) return {tune_event::kind::key, {tune_action::leave, 0}};
    // A lone Esc is the Esc key once nothing more follows it within a tenth
    // of a second.
    pollfd watched[2] = {{s.fd, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
    const int ready = poll(watched, 2, s.keys.waiting() ? 100 : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw io_failure("terminal", errno);
    }
    if (ready == 0) {
      const std::optional<tune_key> key = s.keys.next(false);
      if (key) return {tune_event::kind::key, *key};
      continue;
    }
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) (void)s.read_some();
  }
}

bool tune_terminal::pending() {
  state& s = *state_;
  if (s.ahead || s.hung_up) return true;
  pollfd watched[2] = {{s.fd, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
  if (poll(watched, 2, 0) > 0) {
    if ((watched[1].revents & POLLIN) != 0) return true;
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) (void)s.read_some();
  }
  s.ahead = s.keys.next(true);
  return s.ahead.has_value() || s.hung_up;
}

void tune_terminal::finish() {
  if (!state_->restore()) throw io_failure("terminal", errno != 0 ? errno : EIO);
}

#endif

}  // namespace rawstretch
