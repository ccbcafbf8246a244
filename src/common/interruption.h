// SPDX-License-Identifier: MIT
// Stopping a run cleanly on a signal that ends the process: every signal
// that a handler can catch and whose default action ends a process, whether
// a person or a supervisor sends it (Ctrl-C, Ctrl-\, kill, a hang-up, timers
// and CPU limits, the user and real-time signals) or a fault inside the
// program raises it (SIGSEGV, SIGABRT and the like). The run says what a
// stop must do to its output file: remove it (the run created it and has
// not started writing), cut it back to whole lines (the pass is writing),
// or leave it alone.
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
#include <vector>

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
// The stop signals: those that a handler can catch and whose default action
// ends the process (SIGPIPE and SIGXFSZ among them, though the tools ignore
// those two: see ignore_write_signals()). rawhist --tune puts the terminal
// back on each of them too.
const std::vector<int>& stop_signals();

// True for the stop signals that a fault inside the program raises, or
// abort() (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT): the
// program cannot go on to a point where the run notices them, so their
// handler cleans up itself, with calls that are safe there.
bool is_fault_signal(int signal_number);
#else
// True for the console control events that stop a run: Ctrl+C, Ctrl+Break,
// the console closed, a logoff and a shutdown.
bool is_console_stop_event(unsigned long event);
#endif

// Installs the handlers for the stop signals that have their default
// action (one the caller set to be ignored, as nohup does, stays ignored,
// and one a host program handles stays its own), after
// ignore_write_signals().
void catch_stop_signals();

// Ignores SIGPIPE and SIGXFSZ, so that a closed pipe or a file size limit
// comes back as a write error (EPIPE, EFBIG) that the tool reports, and
// after which rawstretch cleans up, instead of killing it half way.
// Nothing on Windows, which has neither.
void ignore_write_signals();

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
