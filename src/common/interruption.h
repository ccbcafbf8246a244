// SPDX-License-Identifier: MIT
// Stopping a run cleanly on SIGINT, SIGTERM or SIGHUP. Once the handlers are
// installed the signals are blocked, and taken only while the run waits for
// a descriptor to be ready (wait_until_ready), so that none can slip in
// between a check and a blocking call and leave the run waiting. The run
// then leaves its files in a sound state, and the entry point ends the
// process by that signal, so that callers see the status they expect (128 +
// the signal's number in a shell).
#ifndef RAWSTRETCH_INTERRUPTION_H
#define RAWSTRETCH_INTERRUPTION_H

namespace rawstretch {

// Thrown where a run notices a stop signal.
struct interrupted {
  int signal_number;
};

// Installs the handlers and blocks the signals (on Windows, where there is
// nothing to block, a signal is noticed at the next wait).
void catch_stop_signals();

// Waits until `fd` can be read (or written) without blocking, taking any
// stop signal that is pending or arrives meanwhile: throws interrupted.
// Returns at once, doing nothing, before catch_stop_signals().
void wait_until_ready(int fd, bool for_writing);

// Throws interrupted if a stop signal has been taken.
void throw_if_stopped();

// Ends the process by `signal_number` with its default action; returns only
// where that action does not end it.
void end_by_signal(int signal_number);

}  // namespace rawstretch

#endif
