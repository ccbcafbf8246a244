// SPDX-License-Identifier: MIT
// rawhist --preview asks the terminal its picture is printed on what
// graphics it has: the query batch written to it, the replies read back
// within a deadline. Keys typed before the terminal has answered are read
// with the replies and lost: nothing can give them back to the shell
// (TIOCSTI is off on today's Linux, and unsafe). Nothing after the batch
// is read, so keys typed after the answer stay for the shell. Platform parts: terminal_query_posix.cc, terminal_query_windows.cc.
#ifndef RAWSTRETCH_TERMINAL_QUERY_H
#define RAWSTRETCH_TERMINAL_QUERY_H

#include <chrono>
#include <cstdio>
#include <optional>

#include "terminal_replies.h"

namespace rawstretch {

struct terminal_answer {
  terminal_replies replies;  // empty where nothing was asked or came
  pixel_size reported;       // the size in pixels as the system reports it (zeros: not known)
};

// For the terminal that `out` is: with `ask`, the replies to
// graphics_queries() read within `deadline` (a terminal that says nothing
// costs that long), and the size in pixels the system reports. Nothing
// where `out` is no terminal that can be asked: not the process's
// controlling terminal, the process in the background (it would be
// stopped), or, on Windows, a console outside Windows Terminal. Keys typed
// ahead, waiting before the question, leave it unasked (they stay for the
// shell). Throws failure where the terminal fails; a stop meanwhile reads
// the replies still owed (POSIX), until the batch ends or the deadline
// passes, then puts its modes back.
std::optional<terminal_answer> ask_terminal(std::FILE* out, bool ask,
                                            std::chrono::milliseconds deadline);

}  // namespace rawstretch

#endif
