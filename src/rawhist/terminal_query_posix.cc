// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "failure.h"
#include "file_system.h"
#include "terminal_input.h"
#include "terminal_query.h"
#include "terminal_session_posix.h"

namespace rawstretch {

namespace {

// The controlling terminal, open for reading and writing, where `fd` is it;
// -1 otherwise.
int same_terminal(int fd) {
  const pid_t session = getsid(0);
  if (isatty(fd) == 0 || session < 0 || tcgetsid(fd) != session) return -1;
  return open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// The terminal asked, its modes put back however this ends: by a stop's
// handler (after ST, should the queries be cut short, and the replies still
// owed), a failure, or put_back(), where a failure to put them back is
// reported.
class asked_terminal {
 public:
  asked_terminal(int tty, const termios& saved) : tty_(tty), saved_(saved) {
    terminal_session::begin(tty, saved);
    terminal_session::set_leave("\x1b\\");
    terminal_session::set_shown(terminal_session::modes_changed);
  }
  asked_terminal(const asked_terminal&) = delete;
  asked_terminal& operator=(const asked_terminal&) = delete;
  ~asked_terminal() { (void)put_back(); }

  bool put_back() {
    if (tty_ < 0) return true;
    const bool ok = tcsetattr(tty_, TCSANOW, &saved_) == 0;
    const int error = errno;
    terminal_session::end();
    close(tty_);
    tty_ = -1;
    errno = error;
    return ok;
  }

 private:
  int tty_;
  termios saved_;
};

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
  asked_terminal asked(tty, saved);
  if (tcsetattr(tty, TCSANOW, &modes) != 0) throw io_failure("terminal", errno);
  // The replies read a byte at a time until the batch is complete or the
  // deadline passes: keys typed after the batch are left for the shell.
  tty_device device(tty);
  terminal_input input(device);
  terminal_session::owe_replies(deadline.count());
  input.asked(deadline);
  const std::string queries = graphics_queries();
  errno = 0;
  if (write_fully(tty, queries.data(), queries.size()) != queries.size()) {
    throw io_failure("terminal", errno != 0 ? errno : EIO);
  }
  answer.replies = input.answer();
  terminal_session::settled();
  errno = 0;
  if (!asked.put_back()) throw io_failure("terminal", errno != 0 ? errno : EIO);
  return answer;
}

}  // namespace rawstretch
