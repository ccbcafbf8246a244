// SPDX-License-Identifier: MIT
// The clean-up on a stop, for both tools. A stop is a signal whose default
// action ends the process, or a Windows console control event. One handler
// puts back what was registered here (the output file, rawhist's terminal)
// and ends the process as the stop would have.
#ifndef RAWSTRETCH_STOP_H
#define RAWSTRETCH_STOP_H

#include <cstdint>
#include <string>

namespace rawstretch {

// Installs the handler for every stop still at its default action (one the
// caller ignores or handles stays so). Ignores SIGPIPE and SIGXFSZ, so that
// they are write errors the tool reports.
void catch_stop_signals();

// What a stop does to the output file `fd`: removes it (if `name` still
// names it), cuts it back to whole lines, or nothing. Each takes effect whole.
void on_stop_remove(int fd, const std::string& name);
void on_stop_keep_whole_lines(int fd, std::uint64_t line_length);
void on_stop_leave_alone();

// What a stop does to the terminal: `put_back` (or nothing) runs in the
// handler, so only async-signal-safe calls on POSIX; on Windows, held.
void on_stop_put_back_terminal(void (*put_back)());

// Holds stops off for its lifetime (nestable), so that steps that belong
// together are never split by one; a stop meanwhile acts as the last holder
// goes. Never held around a call that can wait for ever.
class stop_signals_held {
 public:
  stop_signals_held();
  ~stop_signals_held();
  stop_signals_held(const stop_signals_held&) = delete;
  stop_signals_held& operator=(const stop_signals_held&) = delete;
};

}  // namespace rawstretch

#endif
