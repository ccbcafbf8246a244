// SPDX-License-Identifier: MIT
// Stopping a run cleanly on SIGINT, SIGTERM or SIGHUP: the handlers only
// note the signal; the run notices it at its next read, write or block,
// leaves its files in a sound state, and the entry point then ends the
// process by that signal, so that callers see the status they expect
// (128 + the signal's number in a shell).
#ifndef RAWSTRETCH_INTERRUPTION_H
#define RAWSTRETCH_INTERRUPTION_H

namespace rawstretch {

// Thrown where a run notices a stop signal.
struct interrupted {
  int signal_number;
};

// Installs the handlers. Blocking reads and writes are not restarted after
// a signal (they fail with EINTR), so that a run waiting on a pipe or a
// terminal notices it at once.
void catch_stop_signals();

// The stop signal received, or 0.
int stop_signal();

// Throws interrupted if a stop signal has arrived.
void throw_if_stopped();

// Ends the process by `signal_number` with its default action; returns only
// where that action does not end it.
void end_by_signal(int signal_number);

}  // namespace rawstretch

#endif
