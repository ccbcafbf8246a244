// SPDX-License-Identifier: MIT
// Stopping a run cleanly on SIGINT, SIGTERM or SIGHUP. The run says what a
// stop must do to its output file: remove it (the run created it and has not
// started writing), cut it back to whole lines (the pass is writing), or
// leave it alone.
//
// On POSIX systems the handler does that itself, with calls that are safe in
// a handler (stat, unlink, ftruncate), and then ends the process by the same
// signal, so that callers see the status they expect (128 + the signal's
// number in a shell) and a signal works wherever the run waits: at a prompt,
// opening a named pipe, writing to a pipe nobody reads. On Windows a console
// control handler (Ctrl+C, Ctrl+Break, the console closed, logoff,
// shutdown) does the same on a thread of its own: it waits for any
// stop_guard, cleans up, and ends the process with STATUS_CONTROL_C_EXIT.
#ifndef RAWSTRETCH_INTERRUPTION_H
#define RAWSTRETCH_INTERRUPTION_H

#include <cstdint>
#include <string>

namespace rawstretch {

// Thrown where a run notices a stop signal itself: in rawhist --tune on
// POSIX systems, which puts the terminal back first.
struct interrupted {
  int signal_number;
};

// Installs the handlers (a stop signal the caller set to be ignored, as
// nohup does, stays ignored). Also ignores SIGPIPE and SIGXFSZ, so that a
// closed pipe or a file size limit comes back as a write error (EPIPE,
// EFBIG) that the run reports and cleans up after, instead of killing it
// half way.
void catch_stop_signals();

// What a stop signal does to the output file open as `fd`: removes `name` if
// it still names that file; cuts the file back to a whole number of lines of
// `line_length` bytes; or nothing.
void on_stop_remove(int fd, const std::string& name);
void on_stop_keep_whole_lines(int fd, std::uint64_t line_length);
void on_stop_leave_alone();

// Throws interrupted if a stop signal has been noted rather than acted on
// (no handler does that now: each ends the process itself).
void throw_if_stopped();

// Holds a stop's clean-up off while it lives, so that the clean-up finds the
// output file as it was before or after a write, a cut or a close, never in
// between. Where the clean-up runs on a thread of its own (Windows) it waits
// for the guard, and ends the process without ever leaving it; elsewhere the
// handler interrupts the run's own thread and the guard does nothing. Hold
// it only around what ends by itself (a regular file), never around a wait
// on a pipe or the console. `hold` false makes a guard that holds nothing.
class stop_guard {
 public:
#ifdef _WIN32
  explicit stop_guard(bool hold = true);
  ~stop_guard();
#else
  // Not trivial, so that a guard is never taken for an unused variable.
  explicit stop_guard(bool = true) {}
  ~stop_guard() {}
#endif
  stop_guard(const stop_guard&) = delete;
  stop_guard& operator=(const stop_guard&) = delete;
#ifdef _WIN32

 private:
  bool held_;
#endif
};

// Ends the process by `signal_number` with its default action; returns only
// where that action does not end it.
void end_by_signal(int signal_number);

}  // namespace rawstretch

#endif
