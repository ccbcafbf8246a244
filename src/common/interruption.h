// SPDX-License-Identifier: MIT
// Stopping a run cleanly on a stop signal: every signal that ends a process
// by default and that a person or a supervisor sends (Ctrl-C, Ctrl-\, kill,
// a hang-up, timers and CPU limits, the user signals). The run says what a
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
// shutdown) does the same on a thread of its own, once no stop_signals_held
// is alive, and ends the process with STATUS_CONTROL_C_EXIT
// (interruption_windows.cc).
#ifndef RAWSTRETCH_INTERRUPTION_H
#define RAWSTRETCH_INTERRUPTION_H

#include <cstddef>
#include <cstdint>
#include <string>

#ifndef _WIN32
#include <signal.h>
#endif

namespace rawstretch {

// Thrown where a run notices a stop signal itself: in rawhist --tune on
// POSIX systems, which puts the terminal back first.
struct interrupted {
  int signal_number;
};

#ifndef _WIN32
// The stop signals, which rawhist --tune also puts the terminal back on.
constexpr std::size_t stop_signal_count = 10;
inline constexpr int stop_signals[stop_signal_count] = {
    SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2};
#else
// True for the console control events that stop a run: Ctrl+C, Ctrl+Break,
// the console closed, a logoff and a shutdown.
bool is_console_stop_event(unsigned long event);
#endif

// Installs the handlers for the stop signals that have their default
// action (one the caller set to be ignored, as nohup does, stays ignored,
// and one a host program handles stays its own). Also ignores SIGPIPE and SIGXFSZ, so that a
// closed pipe or a file size limit comes back as a write error (EPIPE,
// EFBIG) that the run reports and cleans up after, instead of killing it
// half way.
void catch_stop_signals();

// What a stop signal does to the output file open as `fd`: removes `name` if
// it still names that file; cuts the file back to a whole number of lines of
// `line_length` bytes; or nothing. Each takes effect at once and whole: the
// stop signals are held off while it changes what the handler reads.
void on_stop_remove(int fd, const std::string& name);
void on_stop_keep_whole_lines(int fd, std::uint64_t line_length);
void on_stop_leave_alone();

// Holds the stop signals off for its lifetime, so that steps that must go
// together (creating the output and telling the handler it is the run's;
// telling the handler to leave it and removing it) are never split by a
// stop. A signal that comes meanwhile takes effect as the holder goes. Never
// held around a call that can wait (reading a pipe, opening a named pipe),
// which a stop must still end. On Windows, where the handler runs beside the
// run's thread, each write to and cut of a regular output file is held too,
// so that the clean-up never meets one half done.
class stop_signals_held {
 public:
  stop_signals_held();
  ~stop_signals_held();
  stop_signals_held(const stop_signals_held&) = delete;
  stop_signals_held& operator=(const stop_signals_held&) = delete;

 private:
#ifndef _WIN32
  sigset_t previous_;
#endif
};

// Ends the process by `signal_number` with its default action; returns only
// where that action does not end it.
void end_by_signal(int signal_number);

}  // namespace rawstretch

#endif
