// SPDX-License-Identifier: MIT
// The one terminal a run of rawhist changes, for --tune's view and for the
// questions --preview asks: what it shows that was not there before, the
// bytes that put it back, and the replies still owed to queries sent. This
// is the only thing registered with the stop module: a stop's handler puts
// the terminal back from here, with calls that are safe there, after it has
// read the replies still owed so that none reaches the shell. The program
// sets the state in the order a handler can read it whole at any time.
#ifndef RAWSTRETCH_TERMINAL_SESSION_POSIX_H
#define RAWSTRETCH_TERMINAL_SESSION_POSIX_H

#include <termios.h>
#include <time.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "terminal_input.h"
#include "terminal_replies.h"

namespace rawstretch {

namespace terminal_session {

// What the terminal shows that was not there before.
enum shown : int {
  as_before,        // nothing
  modes_changed,    // the modes only
  loading_noticed,  // the modes and the notice that the image is loading
  view_on,          // the modes and the view (alternate screen, mouse, paste)
};

// Terminal `fd` with its modes `saved` (put back on every way out) is the
// session's: registered with the stop module, shown as_before.
void begin(int fd, const termios& saved);
// The session over: a stop leaves the terminal alone.
void end();

void set_shown(shown now);
// The modes while the image loads, set again after a suspend.
void set_held(const termios& held);
// The notice as written (at most 127 bytes), written again after a suspend,
// and the bytes that take it away (at most 16).
void set_notice(const std::string& text, const std::string& erase);
// Bytes written first on every way out (ST, the images' deletion, the view
// undone): at most 511.
void set_leave(const std::string& bytes);

// Queries have gone out: the replies are owed until the batch ends (DA1's
// reply, which watch() looks for in every byte read) or `deadline` from now
// passes.
void owe_replies(long long deadline_ms);
// The bytes read from the terminal, for the watch.
void seen(const std::uint8_t* data, std::size_t size);
// Nothing more owed (the program has read it, or gives up).
void settled();

// Puts the terminal back from a handler: the leave bytes, the replies owed
// read, the notice erased, the modes put back. Returns
// what it showed. Async-signal-safe.
int put_back_in_handler();
// Sets the held modes again and writes the notice again after a suspend,
// where `shown` (what put_back_in_handler returned) had them.
void show_again_in_handler(int shown);

}  // namespace terminal_session

// The time on CLOCK_MONOTONIC `milliseconds` from now. Async-signal-safe.
timespec monotonic_after(long long milliseconds);

// The session's terminal as an input_device: reads on `fd`, every byte seen
// by the session's watch; with a signal pipe, a wait also ends when a
// signal is noted there (then none). A wait for one byte (drain) watches the
// terminal alone.
class tty_device : public input_device {
 public:
  explicit tty_device(int fd) : fd_(fd) {}
  // From here on a wait also ends for a byte on `signal_fd` (-1: no more).
  void watch_signals(int signal_fd) { signal_fd_ = signal_fd; }
  input_clock::time_point now() override;
  device_input wait(std::optional<input_clock::time_point> until, std::size_t most) override;
  device_input poll() override;

 protected:
  int fd_;
  int signal_fd_ = -1;

 private:
  // Reads up to `most` bytes of what has come.
  device_input read_some(std::size_t most);
};

}  // namespace rawstretch

#endif
