// SPDX-License-Identifier: MIT
// Job control for the --tune view: SIGTSTP, SIGCONT and SIGWINCH taken
// while it runs and noted through a pipe that poll() watches with the
// terminal, and the whole job stopped as a Ctrl-Z typed in the terminal's
// usual mode stops it.
#ifndef RAWSTRETCH_JOB_CONTROL_POSIX_H
#define RAWSTRETCH_JOB_CONTROL_POSIX_H

#include <signal.h>

#include <utility>
#include <vector>

namespace rawstretch {

// Stops the whole job: SIGTSTP with its default action to every process of
// this process group (the others of a pipeline too, so that the shell sees
// the job stopped and takes the terminal back), this one stopping with
// them; SIGTSTP's handling as it was once the job continues. In an
// orphaned process group (no shell to go back to) it does nothing.
// Async-signal-safe.
void stop_job();

// SIGTSTP's handler while the image loads, when no loop is there to notice
// a signal: the terminal put back (terminal_session), the job stopped, and
// once it continues the keys held and the notice written again.
extern "C" void stop_job_while_loading(int);

// The signals taken from the caller, each put back as it was by restore()
// or the destructor.
class job_signals {
 public:
  job_signals() = default;
  ~job_signals() { restore(); }
  job_signals(const job_signals&) = delete;
  job_signals& operator=(const job_signals&) = delete;

  // Handles `number` with `handler` (the stop signals and SIGTSTP held off
  // while it runs) unless the caller ignores it (as nohup does, or a shell
  // without job control does SIGTSTP) or handles it with a handler that
  // takes the signal's details. A signal taken already only changes
  // handler. Returns whether `handler` handles it.
  bool take(int number, void (*handler)(int));

  // Opens the pipe, and from here on notes SIGWINCH and SIGCONT there, and
  // SIGTSTP with `suspend`. Returns whether SIGTSTP is noted. Throws
  // failure if the pipe cannot be made.
  bool note(bool suspend);
  // The end of the pipe to watch (-1 before note()).
  int watched() const { return pipe_[0]; }

  struct noted {
    bool resized = false;
    bool continued = false;
    bool stop = false;
  };
  // The signals noted since last asked.
  noted take_noted();

  // The handling as it was, the pipe closed.
  void restore();

 private:
  std::vector<std::pair<int, struct sigaction> > old_;
  int pipe_[2] = {-1, -1};
};

}  // namespace rawstretch

#endif
