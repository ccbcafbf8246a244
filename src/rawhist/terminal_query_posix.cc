// SPDX-License-Identifier: MIT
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

using clock_type = std::chrono::steady_clock;

// What a stop puts back while the terminal is asked: its modes, after ST,
// should the queries be cut short.
volatile std::sig_atomic_t asked_fd = -1;
termios asked_saved{};

void put_back_asked() {
  const int fd = asked_fd;
  if (fd < 0) return;
  (void)write_fully(fd, "\x1b\\", 2);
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
// deadline passes; the modes are the caller's to set and put back.
terminal_replies read_replies(int tty, std::chrono::milliseconds deadline) {
  const std::string queries = graphics_queries();
  if (write_fully(tty, queries.data(), queries.size()) != queries.size()) {
    throw io_failure("terminal", errno != 0 ? errno : EIO);
  }
  const clock_type::time_point end = clock_type::now() + deadline;
  reply_reader reader;
  while (!reader.complete()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - clock_type::now()).count();
    if (left <= 0) break;
    pollfd watched{tty, POLLIN, 0};
    const int ready = poll(&watched, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) throw io_failure("terminal", errno);
    if (ready == 0) break;
    std::uint8_t bytes[1024];
    const ssize_t n = read(tty, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // the terminal hung up
    reader.add(bytes, static_cast<std::size_t>(n));
  }
  reader.finish();
  return reader.replies();
}

}  // namespace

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
    asked(int fd, const termios& modes) : tty(fd), saved(modes) {
      const stop_signals_held held;
      asked_saved = saved;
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
  } session(tty, saved);
  if (tcsetattr(tty, TCSANOW, &modes) != 0) throw io_failure("terminal", errno);
  answer.replies = read_replies(tty, deadline);
  errno = 0;
  if (!session.put_back()) throw io_failure("terminal", errno != 0 ? errno : EIO);
  return answer;
}

}  // namespace rawstretch
