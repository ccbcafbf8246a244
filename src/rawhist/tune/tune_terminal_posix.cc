// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "console_posix.h"
#include "failure.h"
#include "file_system.h"
#include "job_control_posix.h"
#include "terminal_input.h"
#include "terminal_session_posix.h"
#include "tune_terminal.h"

namespace rawstretch {

namespace {

const char enter_screen[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
// Bracketed paste: pasted text comes between markers, and is no key.
const char paste_on[] = "\x1b[?2004h";
// The mouse: presses, releases and every move (1003, for the level under
// the pointer; a terminal without it keeps 1002's moves with a button
// down), reported in the SGR form (1006), which has no limit on the
// coordinates.
const char mouse_on[] = "\x1b[?1002h\x1b[?1003h\x1b[?1006h";
// The view undone: the mouse and bracketed paste off, then leave_screen.
const char leave_view[] = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?2004l\x1b[0m\x1b[?25h\x1b[?1049l";
// The line the cursor is on erased: the notice that the image is loading.
const char erase_line[] = "\r\x1b[K";
const char loading_notice[] = "rawhist: reading the image...";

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

// Writes `text`; throws failure where the terminal did not take it.
void write_all(int fd, const std::string& text) {
  errno = 0;
  if (write_fully(fd, text.data(), text.size()) != text.size()) {
    throw io_failure("terminal", errno != 0 ? errno : EIO);
  }
}

// /dev/tty, its modes in `saved`. Opened where a closed standard stream
// was, the terminal would be taken for it: the bounds printed on the screen
// with a success status, or the image read from the keyboard. It moves
// above them, and the stream stays closed.
int open_terminal(termios& saved) {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0 && fd <= STDERR_FILENO) {
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    close(fd);
    fd = moved;
    errno = error;
  }
  if (fd < 0 || tcgetattr(fd, &saved) != 0) {
    const int error = errno;
    if (fd >= 0) close(fd);
    throw failure(exit_bad_usage, "--tune",
                  std::string("needs a terminal to draw on and read keys from (/dev/tty: ") +
                      std::strerror(error) + ")");
  }
  return fd;
}

}  // namespace

namespace session = terminal_session;

struct tune_terminal::state : tty_device {
  state(int fd, const termios& modes) : tty_device(fd), saved(modes) {}
  int fd() const { return fd_; }

  termios saved{};           // the modes before hold_keys(), put back on every way out
  termios held{};            // the modes while the image loads: no echo
  termios raw{};             // the modes of the view
  job_signals signals;       // taken by hold_keys() and start(), until restore()
  bool holding = false;      // hold_keys() done: signals caught, until restore()
  bool changed = false;      // the modes (and perhaps the screen) not as before
  bool noticed = false;      // the notice that the image is loading shown
  bool shown = false;        // raw modes and the view's screen on
  bool can_suspend = false;  // SIGTSTP not ignored by the caller
  bool drawn = false;        // the view drawn once
  bool to_show = false;      // stopped by the view itself: to be shown again
  std::string leave_first;   // written before leave_view (on_leave)
  std::string queries;       // to send with the next draw (ask)
  std::chrono::milliseconds ask_for{0};
  terminal_input input{*this};

  bool redraw_due() override { return take_signals(); }

  // Ctrl-Z: the job stopped, unless SIGTSTP was ignored when the view
  // started (then Ctrl-Z means nothing, as SIGTSTP does).
  bool suspend(bool& passed) override {
    passed = false;
    if (can_suspend) stop();
    return take_signals();
  }

  // Raw modes, then the alternate screen with the cursor hidden, bracketed
  // paste on and the mouse reported; the notice that the image is loading
  // erased first. Throws failure if the terminal refuses.
  void show() {
    changed = shown = true;  // from here on, put back whatever happens
    session::set_shown(noticed ? session::loading_noticed : session::modes_changed);
    if (set_modes(fd(), TCSANOW, raw) != 0) throw io_failure("terminal", errno);
    session::set_shown(session::view_on);
    session::set_leave(leave_first + leave_view);
    std::string text = std::string(enter_screen) + paste_on + mouse_on;
    if (noticed) text.insert(0, erase_line);
    noticed = false;
    write_all(fd(), text);
  }

  // Sends the queries that ask() holds, and reads for their replies from
  // here on.
  void send_queries() {
    if (queries.empty()) return;
    session::owe_replies(ask_for.count());
    input.asked(ask_for);
    const std::string text = std::move(queries);
    queries.clear();
    write_all(fd(), text);
  }

  // The terminal as it was before hold_keys(): the view or the notice gone,
  // the replies still owed read, the modes as they were. Returns false,
  // with errno set, if it could not be put back.
  bool put_back() {
    if (!changed) return true;
    changed = false;
    session::set_shown(session::modes_changed);  // a signal meanwhile puts back the modes
    session::set_leave("");
    const std::string text = shown ? leave_first + leave_view : noticed ? erase_line : "";
    shown = noticed = false;
    errno = 0;
    bool ok = write_fully(fd(), text.data(), text.size()) == text.size();
    int error = errno;
    input.drain();
    session::settled();
    if (set_modes(fd(), TCSADRAIN, saved) != 0) {
      ok = false;
      if (error == 0) error = errno;
    }
    session::set_shown(session::as_before);
    errno = error;
    return ok;
  }

  // Puts the terminal back and stops the whole job, as SIGTSTP's default
  // action does for a Ctrl-Z typed in the terminal's usual mode (a shell
  // then takes the terminal). Once continued, the view is shown again by
  // take_signals(), after the signals that came meanwhile: a SIGTERM sent
  // with the SIGCONT (kill of a stopped job) ends it at once, with the
  // terminal still as the shell has it.
  void stop() {
    (void)put_back();  // a terminal that cannot be written to is stopped all the same
    stop_job();        // in an orphaned process group this does nothing, and the view goes on
    to_show = true;
  }

  // Acts on the signals noted: stops for SIGTSTP. Returns true where the
  // screen is to be drawn again: a change of size, or the process continued
  // (the modes, which a shell may have changed while it was stopped, are
  // then set again). Continued in the background, setting them stops the
  // process again until it is brought to the foreground, as less does.
  bool take_signals() {
    bool redraw = false;
    for (;;) {
      const job_signals::noted noted = signals.take_noted();
      if (noted.resized) redraw = true;
      if (to_show) {
        to_show = false;
        show();
        redraw = true;
      } else if (noted.continued && shown) {
        if (set_modes(fd(), TCSANOW, raw) != 0) throw io_failure("terminal", errno);
        redraw = true;
      }
      if (!noted.stop) break;
      stop();  // then the signals that came meanwhile, SIGCONT among them
    }
    return redraw;
  }

  // Returns false, with errno set, if the terminal could not be put back.
  bool restore() {
    if (!holding) return true;
    holding = false;
    const bool ok = put_back();
    const int error = errno;
    session::end();
    signals.restore();
    watch_signals(-1);
    errno = error;
    return ok;
  }
};

tune_terminal::tune_terminal() {
  termios saved{};
  const int fd = open_terminal(saved);
  state_ = std::make_unique<state>(fd, saved);
}

tune_terminal::~tune_terminal() {
  (void)state_->restore();
  close(state_->fd());
}

terminal_size tune_terminal::size() const {
  return known_or_assumed(size_of_terminal_fd(state_->fd()));
}

pixel_size tune_terminal::pixels() const {
  winsize size{};
  if (ioctl(state_->fd(), TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_xpixel, size.ws_ypixel};
}

bool tune_terminal::can_ask() const { return true; }

void tune_terminal::ask(const std::string& queries, std::chrono::milliseconds deadline) {
  state& s = *state_;
  s.queries = queries;
  s.ask_for = deadline;
  if (s.drawn) s.send_queries();
}

const terminal_replies& tune_terminal::replies() const { return state_->input.replies(); }

void tune_terminal::on_leave(const std::string& bytes) {
  state& s = *state_;
  s.leave_first = bytes.substr(0, 255);
  if (s.shown) session::set_leave(s.leave_first + leave_view);
}

void tune_terminal::hold_keys() {
  state& s = *state_;
  if (s.holding) return;
  s.holding = true;  // from here on, restore() puts back what follows
  s.held = s.saved;
  s.held.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  session::begin(s.fd(), s.saved);
  session::set_held(s.held);
  session::set_shown(session::modes_changed);
  s.can_suspend = s.signals.take(SIGTSTP, stop_job_while_loading);
  s.changed = true;
  if (set_modes(s.fd(), TCSANOW, s.held) != 0) throw io_failure("terminal", errno);
}

void tune_terminal::say_loading() {
  state& s = *state_;
  if (!s.holding || s.shown || s.noticed) return;
  // One line, cut to the width so that erasing it erases it all.
  std::string text = loading_notice;
  const auto columns = static_cast<std::size_t>(size().columns);
  text.resize(std::min(text.size(), columns > 1 ? columns - 1 : 0));
  text.insert(0, "\r");
  session::set_notice(text, erase_line);
  s.noticed = true;
  session::set_shown(session::loading_noticed);
  write_all(s.fd(), text);
}

void tune_terminal::start() {
  state& s = *state_;
  hold_keys();
  // From here on the loop acts on a suspend, a resize and a return.
  s.can_suspend = s.signals.note(s.can_suspend);
  s.watch_signals(s.signals.watched());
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

void tune_terminal::draw(const std::string& text) {
  state& s = *state_;
  // Keys typed before the view was first seen (ahead of it, or while the
  // image loaded) were typed blind: they are dropped just before it goes
  // out.
  if (!s.drawn) {
    (void)tcflush(s.fd(), TCIFLUSH);
    s.input.drop_keys();
    s.drawn = true;
  }
  s.send_queries();
  write_all(s.fd(), text);
}

tune_event tune_terminal::next(std::optional<input_clock::time_point> until) {
  return state_->input.next(until);
}

input_clock::time_point tune_terminal::now() { return input_clock::now(); }

bool tune_terminal::pending() { return state_->input.pending(); }

void tune_terminal::finish() {
  if (!state_->restore()) throw io_failure("terminal", errno != 0 ? errno : EIO);
}

}  // namespace rawstretch
