// SPDX-License-Identifier: MIT
#include "interruption.h"

#include <csignal>
#include <initializer_list>

#ifndef _WIN32
#include <signal.h>
#endif

namespace rawstretch {

namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void note_signal(int signal_number) { received = signal_number; }

}  // namespace

#ifdef _WIN32

void catch_stop_signals() {
  (void)std::signal(SIGINT, note_signal);
  (void)std::signal(SIGTERM, note_signal);
}

#else

void catch_stop_signals() {
  struct sigaction action {};
  action.sa_handler = note_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns EINTR
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction previous {};
    // A signal the caller chose to ignore (nohup, a background job) stays
    // ignored.
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
      continue;
    }
    (void)sigaction(signal_number, &action, nullptr);
  }
}

#endif

int stop_signal() { return static_cast<int>(received); }

void throw_if_stopped() {
  if (const int signal_number = stop_signal()) throw interrupted{signal_number};
}

void end_by_signal(int signal_number) {
  (void)std::signal(signal_number, SIG_DFL);
  (void)std::raise(signal_number);
}

}  // namespace rawstretch
