// SPDX-License-Identifier: MIT
// What a stop does before the process ends, the same in both tools. A stop
// is a signal whose default action ends the process (POSIX: Ctrl-C, Ctrl-\,
// kill, a hang-up, timers, the user and real-time signals, a fault inside
// the program) or a console control event (Windows: Ctrl+C, Ctrl+Break, the
// console closed, a logoff, a shutdown). One handler puts back what the run
// registered here (its output file, the terminal of rawhist --tune) and
// ends the process as the stop would have: by the same signal (128 + its
// number in a shell), or with STATUS_CONTROL_C_EXIT. Platform parts:
// stop_posix.cc, stop_windows.cc.
#ifndef RAWSTRETCH_STOP_H
#define RAWSTRETCH_STOP_H

#include <cstdint>
#include <string>

namespace rawstretch {

// Installs the handler for every stop that has its default action (one the
// caller ignores, or a host program handles, stays so), after
// ignore_write_signals().
void catch_stop_signals();

// Ignores SIGPIPE and SIGXFSZ, so that a closed pipe or a file size limit
// is a write error (EPIPE, EFBIG) that the tool reports. Nothing on Windows.
void ignore_write_signals();

// What a stop does to the output file open as `fd`: removes the file `name`
// if it still names that file (on Windows, through `fd` itself); cuts the
// file back to whole lines of `line_length` bytes; or nothing. Each takes
// effect whole, with the stops held off meanwhile.
void on_stop_remove(int fd, const std::string& name);
void on_stop_keep_whole_lines(int fd, std::uint64_t line_length);
void on_stop_leave_alone();

// What a stop does to the terminal besides: `put_back` (none: nothing) runs
// in the stop's handler, so it may use only calls that are safe there
// (POSIX); on Windows it runs holding the guard of stop_signals_held.
void on_stop_put_back_terminal(void (*put_back)());

// Holds the stops off for its lifetime (holders may nest), so that steps
// that must go together (creating the output and registering it; on
// Windows, where the handler runs on a thread of its own, a write to a
// regular output or a draw) are never split by one; a stop that came
// meanwhile acts as the last holder goes. Never held around a call that can
// wait for ever, which a stop must still end.
class stop_signals_held {
 public:
  stop_signals_held();
  ~stop_signals_held();
  stop_signals_held(const stop_signals_held&) = delete;
  stop_signals_held& operator=(const stop_signals_held&) = delete;
};

}  // namespace rawstretch

#endif
