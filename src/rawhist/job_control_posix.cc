// SPDX-License-Identifier: MIT
#include "job_control_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "failure.h"
#include "stop_posix.h"
#include "terminal_session_posix.h"

namespace rawstretch {

namespace {

// The pipe's end the handler writes to: nothing but a write() happens there.
volatile std::sig_atomic_t noting_fd = -1;

extern "C" void note_signal(int number) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  if (write(noting_fd, &byte, 1) < 0) {
    // A full pipe already holds a signal to act on.
  }
  errno = saved;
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

}  // namespace

void stop_job() {
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction caught {};
  (void)sigaction(SIGTSTP, &stop, &caught);
  (void)kill(0, SIGTSTP);
  // Blocked in the handler (or not), the signal is let through here and
  // stops this process at once.
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigset_t before;
  (void)sigprocmask(SIG_UNBLOCK, &tstp, &before);
  (void)sigprocmask(SIG_SETMASK, &before, nullptr);
  (void)sigaction(SIGTSTP, &caught, nullptr);
}

extern "C" void stop_job_while_loading(int) {
  const int saved_errno = errno;
  // Continued in the background, setting the modes stops the process
  // again until it is brought to the foreground.
  const int shown = terminal_session::put_back_in_handler();
  stop_job();
  terminal_session::show_again_in_handler(shown);
  errno = saved_errno;
}

bool job_signals::take(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = handled_mask();
  for (const auto& taken : old_) {
    if (taken.first == number) return sigaction(number, &action, nullptr) == 0;
  }
  struct sigaction previous {};
  if (sigaction(number, nullptr, &previous) != 0) return false;
  const bool plain = (previous.sa_flags & SA_SIGINFO) == 0;
  if (!plain || previous.sa_handler == SIG_IGN) return false;
  if (sigaction(number, &action, nullptr) != 0) return false;
  old_.emplace_back(number, previous);
  return true;
}

bool job_signals::note(bool suspend) {
  if (pipe(pipe_) != 0) throw io_failure("signal pipe", errno);
  for (int end : pipe_) {
    (void)fcntl(end, F_SETFD, FD_CLOEXEC);
    (void)fcntl(end, F_SETFL, O_NONBLOCK);
  }
  noting_fd = pipe_[1];
  const bool noted_stop = suspend && take(SIGTSTP, note_signal);
  for (const int number : {SIGWINCH, SIGCONT}) (void)take(number, note_signal);
  return noted_stop;
}

job_signals::noted job_signals::take_noted() {
  noted found;
  unsigned char number = 0;
  while (pipe_[0] >= 0 && read(pipe_[0], &number, 1) == 1) {
    if (number == SIGWINCH) found.resized = true;
    if (number == SIGCONT) found.continued = true;
    if (number == SIGTSTP) found.stop = true;
  }
  return found;
}

void job_signals::restore() {
  for (auto taken = old_.rbegin(); taken != old_.rend(); ++taken) {
    (void)sigaction(taken->first, &taken->second, nullptr);
  }
  old_.clear();
  noting_fd = -1;
  for (int& end : pipe_) {
    if (end >= 0) close(end);
    end = -1;
  }
}

}  // namespace rawstretch
