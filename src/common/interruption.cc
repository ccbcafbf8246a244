// SPDX-License-Identifier: MIT
#include "interruption.h"

#include <cerrno>
#include <csignal>

#ifndef _WIN32
#include <signal.h>
#include <sys/select.h>
#endif

namespace rawstretch {

namespace {

volatile std::sig_atomic_t received = 0;
bool catching = false;

extern "C" void note_signal(int signal_number) { received = signal_number; }

}  // namespace

void throw_if_stopped() {
  if (received != 0) throw interrupted{static_cast<int>(received)};
}

#ifdef _WIN32

void catch_stop_signals() {
  (void)std::signal(SIGINT, note_signal);
  (void)std::signal(SIGTERM, note_signal);
  catching = true;
}

void wait_until_ready(int, bool) {
  if (catching) throw_if_stopped();
}

void end_by_signal(int signal_number) {
  (void)std::signal(signal_number, SIG_DFL);
  (void)std::raise(signal_number);
}

#else

namespace {

const int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};
sigset_t unblocked;  // the mask to wait with: the stop signals let through

}  // namespace

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  sigset_t caught;
  sigemptyset(&caught);
  for (const int signal_number : stop_signals) {
    struct sigaction previous {};
    // A signal the caller chose to ignore (nohup, a background job) stays
    // ignored.
    if (sigaction(signal_number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
      continue;
    }
    (void)sigaction(signal_number, &action, nullptr);
    sigaddset(&caught, signal_number);
  }
  sigset_t before;
  (void)sigprocmask(SIG_BLOCK, &caught, &before);
  unblocked = before;
  for (const int signal_number : stop_signals) {
    if (sigismember(&caught, signal_number) == 1) sigdelset(&unblocked, signal_number);
  }
  catching = true;
}

void wait_until_ready(int fd, bool for_writing) {
  if (!catching || fd < 0 || fd >= FD_SETSIZE) return;
  for (;;) {
    throw_if_stopped();
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(fd, &ready);
    // pselect lets the stop signals in only while it waits, atomically.
    const int n = pselect(fd + 1, for_writing ? nullptr : &ready, for_writing ? &ready : nullptr,
                          nullptr, nullptr, &unblocked);
    if (n > 0) return;
    // Anything but an interruption (a descriptor select cannot watch) is
    // left for the read or write itself to report.
    if (n < 0 && errno != EINTR) return;
  }
}

void end_by_signal(int signal_number) {
  (void)std::signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  (void)sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  (void)std::raise(signal_number);
}

#endif

}  // namespace rawstretch
