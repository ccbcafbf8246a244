// SPDX-License-Identifier: MIT
#include "terminal_query_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "failure.h"
#include "file_system.h"
#include "stop.h"
#include "terminal_query.h"

namespace rawstretch {

namespace {

// What a stop puts back while the terminal is asked: its modes, after ST,
// should the queries be cut short, and after the replies still owed, read
// until the batch ends or its deadline passes (they would reach the shell
// as typed). The watch follows every byte read; asked_deadline is set
// before asked_fd.
volatile std::sig_atomic_t asked_fd = -1;
termios asked_saved{};
batch_end_watch asked_watch;
timespec asked_deadline{};

void put_back_asked() {
  const int fd = asked_fd;
  if (fd < 0) return;
  (void)write_fully(fd, "\x1b\\", 2);
  std::uint8_t byte = 0;
  while (read_owed_byte(fd, asked_watch, asked_deadline, byte)) {
  }
  (void)tcsetattr(fd, TCSANOW, &asked_saved);
}

// The controlling terminal, open for reading and writing, where `fd` is it;
// -1 otherwise.
int same_terminal(int fd) {
  const pid_t session = getsid(0);
  if (isatty(fd) == 0 || session < 0 || tcgetsid(fd) != session) return -1;
  return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// Reads the replies to the queries until the batch is complete or the
// deadline passes, a byte at a time: keys typed after the batch are left
// for the shell. The modes are the caller's to set and put back.
terminal_replies read_replies(int tty) {
  const std::string queries = graphics_queries();
  if (write_fully(tty, queries.data(), queries.size()) != queries.size()) {
    throw io_failure("terminal", errno != 0 ? errno : EIO);
  }
  reply_reader reader;
  std::uint8_t byte = 0;
  while (!reader.complete() && read_owed_byte(tty, asked_watch, asked_deadline, byte)) {
    reader.add(&byte, 1);
  }
  reader.finish();
  return reader.replies();
}

}  // namespace

timespec monotonic_after(long long milliseconds) {
  timespec t{};
  (void)clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += static_cast<time_t>(milliseconds / 1000);
  t.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_nsec -= 1000000000L;
    ++t.tv_sec;
  }
  return t;
}

bool read_owed_byte(int fd, batch_end_watch& watch, const timespec& deadline, std::uint8_t& byte) {
  while (!watch.ended()) {
    timespec now{};
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    const long long left_ns =
        (static_cast<long long>(deadline.tv_sec) - now.tv_sec) * 1000000000LL +
        (deadline.tv_nsec - now.tv_nsec);
    if (left_ns <= 0) return false;
    pollfd watched{fd, POLLIN, 0};
    const int ready = poll(&watched, 1, static_cast<int>((left_ns + 999999) / 1000000));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = read(fd, &byte, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;  // the terminal failed or hung up
    (void)watch.add(&byte, 1);
    return true;
  }
  return false;
}

std::optional<terminal_answer> ask_terminal(std::FILE* out, bool ask,
                                            std::chrono::milliseconds deadline) {
  const int fd = fileno(out);
  const int tty = same_terminal(fd);
  if (tty < 0) return std::nullopt;
  terminal_answer answer;
  winsize size{};
  if (ioctl(tty, TIOCGWINSZ, &size) == 0) answer.reported = {size.ws_xpixel, size.ws_ypixel};
  int waiting = 0;
  termios saved{};
  // A process in the background would be stopped as it set the modes; keys
  // typed ahead are the shell's.
  if (!ask || tcgetpgrp(tty) != getpgrp() || tcgetattr(tty, &saved) != 0 ||
      (ioctl(tty, FIONREAD, &waiting) == 0 && waiting > 0)) {
    close(tty);
    return answer;
  }
  termios modes = saved;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  // The modes put back however this ends: by a stop's handler, a failure,
  // or below, where a failure to put them back is reported.
  struct asked {
    int tty;
    termios saved;
    bool done = false;
    asked(int fd, const termios& modes, std::chrono::milliseconds deadline)
        : tty(fd), saved(modes) {
      const stop_signals_held held;
      asked_saved = saved;
      asked_watch.reset();
      asked_deadline = monotonic_after(deadline.count());
      std::atomic_signal_fence(std::memory_order_seq_cst);
      asked_fd = tty;
      on_stop_put_back_terminal(put_back_asked);
    }
    asked(const asked&) = delete;
    asked& operator=(const asked&) = delete;
    bool put_back() {
      if (done) return true;
      done = true;
      const stop_signals_held held;
      const bool ok = tcsetattr(tty, TCSANOW, &saved) == 0;
      const int error = errno;
      on_stop_put_back_terminal(nullptr);
      asked_fd = -1;
      close(tty);
      errno = error;
      return ok;
    }
    ~asked() { (void)put_back(); }
  } session(tty, saved, deadline);
  if (tcsetattr(tty, TCSANOW, &modes) != 0) throw io_failure("terminal", errno);
  answer.replies = read_replies(tty);
  errno = 0;
  if (!session.put_back()) throw io_failure("terminal", errno != 0 ? errno : EIO);
  return answer;
}

}  // namespace rawstretch
