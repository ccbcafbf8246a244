// SPDX-License-Identifier: MIT
// What the POSIX query code offers the --tune terminal besides
// terminal_query.h: the wait for the replies still owed, so that none is
// left for the shell on the way out.
#ifndef RAWSTRETCH_TERMINAL_QUERY_POSIX_H
#define RAWSTRETCH_TERMINAL_QUERY_POSIX_H

#include <time.h>

#include <cstdint>

#include "terminal_replies.h"

namespace rawstretch {

// The time on CLOCK_MONOTONIC `milliseconds` from now. Async-signal-safe.
timespec monotonic_after(long long milliseconds);

// Waits until `deadline` (CLOCK_MONOTONIC) for the next byte from terminal
// `fd` while `watch` has not seen the batch end, and reads that one byte
// (never more, so that keys typed after the batch stay unread) into `byte`,
// added to `watch`. False where the batch has ended, the deadline passed,
// or the terminal failed or hung up. Async-signal-safe: a stop's handler
// drains the replies still owed with it before it puts the terminal back.
bool read_owed_byte(int fd, batch_end_watch& watch, const timespec& deadline, std::uint8_t& byte);

}  // namespace rawstretch

#endif
