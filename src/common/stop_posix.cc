// SPDX-License-Identifier: MIT
#include "stop_posix.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <vector>

#include "stop.h"

namespace rawstretch {

namespace {

// Every catchable signal whose default action ends the process, the faults
// included (SIGPIPE and SIGXFSZ too, though catch_stop_signals ignores them).
const std::vector<int>& stop_signals() {
  static const std::vector<int> all = [] {
    std::vector<int> numbers = {
        SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGALRM, SIGXCPU, SIGVTALRM,
        SIGPROF,   SIGUSR1, SIGUSR2, SIGPIPE, SIGXFSZ, SIGSEGV, SIGBUS,
        SIGFPE,    SIGILL,  SIGTRAP, SIGSYS,  SIGABRT,
#ifdef SIGIO
        SIGIO,
#endif
#ifdef SIGPWR
        SIGPWR,
#endif
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
#ifdef SIGEMT
        SIGEMT,
#endif
#ifdef SIGLOST
        SIGLOST,
#endif
    };
#ifdef SIGRTMIN
    // The real-time signals the C library leaves to programs.
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) numbers.push_back(n);
#endif
    // Some systems give two names one number (SIGPWR and SIGLOST).
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
  }();
  return all;
}

const sigset_t& stop_set() {
  static const sigset_t set = [] {
    sigset_t stops;
    sigemptyset(&stops);
    add_stop_signals(stops);
    return stops;
  }();
  return set;
}

enum stop_action : int { leave_alone, remove_output, cut_output };

// Read by the handler; changed only while the stops are held off, so that
// the handler never sees them half written.
volatile std::sig_atomic_t action = leave_alone;
volatile std::sig_atomic_t action_fd = -1;
std::uint64_t action_line_length = 0;
char action_name[4097];  // the longest name an answer may give, and its NUL
void (*volatile terminal_put_back)() = nullptr;

// The holders alive, and the signal mask from before the first of them.
int held_depth = 0;
sigset_t mask_before_held;

extern "C" void stop_now(int signal_number) {
  if (void (*const put_back)() = terminal_put_back) put_back();
  const int fd = action_fd;
  switch (action) {
    case remove_output:
      // Only the file this run created: not one put in its place meanwhile.
      if (still_named(fd, action_name)) (void)unlink(action_name);
      break;
    case cut_output: {
      struct stat st {};
      if (fstat(fd, &st) == 0 && st.st_size > 0) {
        const auto size = static_cast<std::uint64_t>(st.st_size);
        (void)ftruncate(fd, static_cast<off_t>(size / action_line_length * action_line_length));
      }
      break;
    }
    default:
      break;
  }
  // Blocked while handled, the signal raised again with its default action
  // ends the process as the handler returns (a fault as it recurs).
  (void)signal(signal_number, SIG_DFL);
  (void)raise(signal_number);
}

}  // namespace

void add_stop_signals(sigset_t& set) {
  for (const int signal_number : stop_signals()) sigaddset(&set, signal_number);
}

bool still_named(int fd, const char* name) {
  struct stat by_fd {};
  struct stat by_name {};
  return fstat(fd, &by_fd) == 0 && stat(name, &by_name) == 0 && by_fd.st_dev == by_name.st_dev &&
         by_fd.st_ino == by_name.st_ino;
}

void catch_stop_signals() {
  (void)signal(SIGPIPE, SIG_IGN);
  (void)signal(SIGXFSZ, SIG_IGN);
  struct sigaction stop {};
  stop.sa_handler = stop_now;
  stop.sa_mask = stop_set();
  // A suspend's handler must not run inside a stop's.
  sigaddset(&stop.sa_mask, SIGTSTP);
  for (const int signal_number : stop_signals()) {
    struct sigaction previous {};
    if (sigaction(signal_number, nullptr, &previous) == 0 &&
        (previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_DFL) {
      (void)sigaction(signal_number, &stop, nullptr);
    }
  }
}

void on_stop_remove(int fd, const std::string& name) {
  const stop_signals_held held;
  action = leave_alone;
  if (name.size() >= sizeof action_name) return;
  std::memcpy(action_name, name.c_str(), name.size() + 1);
  action_fd = fd;
  action = remove_output;
}

void on_stop_keep_whole_lines(int fd, std::uint64_t line_length) {
  const stop_signals_held held;
  action = leave_alone;
  if (line_length == 0) return;
  action_line_length = line_length;
  action_fd = fd;
  action = cut_output;
}

void on_stop_leave_alone() {
  const stop_signals_held held;
  action = leave_alone;
}

void on_stop_put_back_terminal(void (*put_back)()) {
  const stop_signals_held held;
  terminal_put_back = put_back;
}

stop_signals_held::stop_signals_held() {
  if (held_depth++ == 0) (void)sigprocmask(SIG_BLOCK, &stop_set(), &mask_before_held);
}

stop_signals_held::~stop_signals_held() {
  if (--held_depth > 0) return;
  // Every change made while held is complete before a handler can run.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  (void)sigprocmask(SIG_SETMASK, &mask_before_held, nullptr);
}

}  // namespace rawstretch
