// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console_posix.h"
#include "failure.h"
#include "file_system.h"
#include "stop.h"
#include "stop_posix.h"
#include "terminal_query_posix.h"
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
char rescue_leave[256];  // what is written before leave_view (on_leave)
volatile std::sig_atomic_t rescue_leave_size = 0;
// The replies to the queries sent, still owed until the watch, which
// follows every byte read, sees the batch end, or the deadline passes:
// read before the terminal is put back, so that none reaches the shell.
// rescue_deadline is set before rescue_owed.
batch_end_watch rescue_watch;
timespec rescue_deadline{};
volatile std::sig_atomic_t rescue_owed = 0;

// Reads, from a handler, the replies still owed.
void drain_owed(int fd) {
  if (rescue_owed == 0) return;
  std::uint8_t byte = 0;
  while (read_owed_byte(fd, rescue_watch, rescue_deadline, byte)) {
  }
  rescue_owed = 0;
}

// Puts the terminal back from a handler, with calls that are safe there;
// returns what it showed. A view half drawn is left with its escape cut
// short, which the Esc that starts leave_view ends.
int rescue_terminal() {
  const int fd = rescue_fd;
  const int shown = rescue_shown;
  if (fd < 0 || shown == as_before) return shown;
  if (shown == view_on) {
    (void)write_fully(fd, rescue_leave, static_cast<std::size_t>(rescue_leave_size));
    (void)write_fully(fd, leave_view, sizeof leave_view - 1);
  }
  drain_owed(fd);
  if (shown == loading_noticed) (void)write_fully(fd, erase_line, sizeof erase_line - 1);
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

// The terminal put back by a stop's handler (stop.h).
void put_back_on_stop() { (void)rescue_terminal(); }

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
      (void)write_fully(fd, rescue_notice, static_cast<std::size_t>(rescue_notice_size));
    }
  }
  errno = saved_errno;
}

// The signals held off while a handler of the view runs: the stops and
// SIGTSTP, so that none of them interrupts another's.
sigset_t handled_mask() {
  sigset_t mask;
  sigemptyset(&mask);
  add_stop_signals(mask);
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

// Writes `text`; false, with errno set, where the terminal did not take it.
bool write_all(int fd, const std::string& text) {
  return write_fully(fd, text.data(), text.size()) == text.size();
}

using clock_type = std::chrono::steady_clock;

// How long a lone Esc waits for the rest of a key's sequence.
constexpr std::chrono::milliseconds escape_wait{100};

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
  std::string leave_first;        // written before leave_view (on_leave)
  std::string queries;            // to send with the next draw (ask)
  std::chrono::milliseconds ask_for{0};
  // The replies read among the keys, from the queries sent until the batch
  // is complete (after the deadline too, so that a late reply is no key).
  std::optional<reply_reader> reader;
  std::optional<clock_type::time_point> deadline;  // until answered is returned
  terminal_replies replies;

  // Handles signal `number` with `handler` from here until restore(), unless
  // the caller ignores it (as nohup does, or a shell without job control
  // does SIGTSTP) or handles it with a handler that takes the signal's
  // details. A signal taken already only changes handler. Returns whether
  // `handler` handles it.
  bool take(int number, void (*handler)(int)) {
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

  // Sends the queries that ask() holds, and reads for their replies from
  // here on.
  void send_queries() {
    if (queries.empty()) return;
    reader.emplace();
    deadline = clock_type::now() + ask_for;
    rescue_owed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    rescue_watch.reset();
    rescue_deadline = monotonic_after(ask_for.count());
    std::atomic_signal_fence(std::memory_order_seq_cst);
    rescue_owed = 1;
    const std::string text = std::move(queries);
    queries.clear();
    errno = 0;
    if (!write_all(fd, text)) throw io_failure("terminal", errno != 0 ? errno : EIO);
  }

  // Bytes read from the terminal: to the reader of the replies while there
  // is one, and what it finds no reply to the keys.
  void route(std::string_view bytes) {
    if (!reader) {
      keys.add(bytes);
      return;
    }
    reader->add(std::string(bytes));
    keys.add(reader->take_keys());
    if (!reader->complete()) return;
    // DA1 has answered, last: nothing more to read for.
    replies = reader->replies();
    reader->finish();
    keys.add(reader->take_keys());
    reader.reset();
  }

  // Whether next() is to return answered: the batch complete, or its
  // deadline passed.
  bool answer_due() const {
    return deadline && (!reader || clock_type::now() >= *deadline);
  }

  // The end of the wait for the replies: what came is what there is. The
  // reader reads on (a reply may be arriving); what it holds is dropped
  // only once it stalls.
  void take_answer() {
    deadline.reset();
    if (!reader) return;
    replies = reader->replies();
  }

  // What the reader holds once nothing more came in a key's time: a lone
  // Esc given to the keys, a reply cut off dropped.
  void release_escape() {
    if (!reader || !reader->holds_sequence()) return;
    reader->drop_stalled();
    keys.add(reader->take_keys());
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
    (void)rescue_watch.add(reinterpret_cast<const std::uint8_t*>(bytes),
                           static_cast<std::size_t>(n));
    route(std::string_view(bytes, static_cast<std::size_t>(n)));
    return true;
  }

  // Reads the replies still owed, until the batch ends or its deadline
  // passes, a byte at a time (keys typed after the batch stay unread), for
  // the replies and the keys as read_some() does.
  void read_owed() {
    std::uint8_t byte = 0;
    while (rescue_owed != 0 && read_owed_byte(fd, rescue_watch, rescue_deadline, byte)) {
      route(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    }
    rescue_owed = 0;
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
    const std::string text = shown ? leave_first + leave_view : noticed ? erase_line : "";
    shown = noticed = false;
    errno = 0;
    bool ok = write_all(fd, text);
    int error = errno;
    read_owed();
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

  // Acts on the signals noted: stops for SIGTSTP. Returns true
  // where the screen is to be drawn again: a change of size, or the process
  // continued (the modes, which a shell may have changed while it was
  // stopped, are then set again). Continued in the background, setting them
  // stops the process again until it is brought to the foreground, as
  // less does.
  bool take_signals() {
    for (;;) {
      bool stop = false;
      bool continued = false;
      unsigned char number = 0;
      while (read(signal_pipe[0], &number, 1) == 1) {
        if (number == SIGWINCH) {
          redraw = true;
        } else if (number == SIGCONT) {
          continued = true;
        } else if (number == SIGTSTP) {
          stop = true;
        }
      }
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
    on_stop_put_back_terminal(nullptr);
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
  return known_or_assumed(size_of_terminal_fd(state_->fd));
}

pixel_size tune_terminal::pixels() const {
  winsize size{};
  if (ioctl(state_->fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_xpixel, size.ws_ypixel};
}

bool tune_terminal::can_ask() const { return true; }

void tune_terminal::ask(const std::string& queries, std::chrono::milliseconds deadline) {
  state& s = *state_;
  s.queries = queries;
  s.ask_for = deadline;
  if (s.drawn) s.send_queries();
}

const terminal_replies& tune_terminal::replies() const { return state_->replies; }

void tune_terminal::on_leave(const std::string& bytes) {
  state& s = *state_;
  s.leave_first = bytes.substr(0, sizeof rescue_leave - 1);
  // A handler that comes meanwhile writes none of it, or all of it.
  rescue_leave_size = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::copy(s.leave_first.begin(), s.leave_first.end(), rescue_leave);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  rescue_leave_size = static_cast<std::sig_atomic_t>(s.leave_first.size());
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
  on_stop_put_back_terminal(put_back_on_stop);
  s.can_suspend = s.take(SIGTSTP, rescue_and_stop);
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
  // From here on the loop acts on a suspend, a resize and a return.
  if (s.can_suspend) s.can_suspend = s.take(SIGTSTP, on_signal);
  for (const int number : {SIGWINCH, SIGCONT}) (void)s.take(number, on_signal);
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
    (void)tcflush(s.fd, TCIFLUSH);
    s.keys = key_stream();
    s.ahead.reset();
    s.drawn = true;
  }
  s.send_queries();
  errno = 0;
  if (!write_all(s.fd, text)) throw io_failure("terminal", errno != 0 ? errno : EIO);
}

tune_event tune_terminal::next() {
  state& s = *state_;
  for (;;) {
    if (s.take_signals()) return {tune_event::kind::resumed, {}};
    if (s.answer_due()) {
      s.take_answer();
      return {tune_event::kind::answered, {}};
    }
    while (const std::optional<tune_key> key = s.next_key()) {
      if (key->action != tune_action::suspend) return {tune_event::kind::key, *key};
      if (s.can_suspend) s.suspend();  // else Ctrl-Z means nothing, as SIGTSTP does
      if (s.take_signals()) return {tune_event::kind::resumed, {}};
    }
    if (s.hung_up) return {tune_event::kind::key, {tune_action::leave, 0}};
    // A lone Esc is the Esc key once nothing more follows it within a tenth
    // of a second, and a reply cut off is dropped; the replies are waited
    // for until their deadline.
    const bool lone_escape = s.keys.waiting() || (s.reader && s.reader->holds_sequence());
    const clock_type::time_point now = clock_type::now();
    std::optional<clock_type::time_point> until;
    if (lone_escape) until = now + escape_wait;
    if (s.deadline && (!until || *s.deadline < *until)) until = s.deadline;
    int timeout = -1;
    if (until) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
      timeout = static_cast<int>(std::clamp<long long>(left, 0, 60000));
    }
    pollfd watched[2] = {{s.fd, POLLIN, 0}, {signal_pipe[0], POLLIN, 0}};
    const int ready = poll(watched, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw io_failure("terminal", errno);
    }
    if (ready == 0) {
      if (!lone_escape || clock_type::now() < now + escape_wait) continue;  // the deadline
      s.release_escape();
      const std::optional<tune_key> key = s.keys.next(false);
      if (key) return {tune_event::kind::key, *key};
      continue;
    }
    if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) (void)s.read_some();
  }
}

bool tune_terminal::pending() {
  state& s = *state_;
  if (s.ahead || s.hung_up || s.answer_due()) return true;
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

}  // namespace rawstretch
