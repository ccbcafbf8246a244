// SPDX-License-Identifier: MIT
// The terminal rawhist --tune draws on and reads keys from: /dev/tty, or the
// console (CONIN$ and CONOUT$) on Windows, whatever standard input and
// output are, so that the chosen bounds can go to a pipe.
#ifndef RAWSTRETCH_TUNE_TERMINAL_H
#define RAWSTRETCH_TUNE_TERMINAL_H

#include <memory>
#include <string>

#include "console.h"
#include "tune_keys.h"

namespace rawstretch {

struct tune_event {
  // resized: the size changed; resumed: the process continued after a stop.
  // Either way the screen is to be drawn again at the current size.
  enum class kind { key, resized, resumed } what = kind::key;
  tune_key key;
};

class tune_terminal {
 public:
  // Opens the terminal. Throws failure (exit_bad_usage) when the process
  // has none.
  tune_terminal();
  // Restores the terminal if finish() was not reached (an error).
  ~tune_terminal();
  tune_terminal(const tune_terminal&) = delete;
  tune_terminal& operator=(const tune_terminal&) = delete;

  terminal_size size() const;

  // Takes the keys as they are typed (no echo, Ctrl-C a key) and the mouse
  // (presses, releases and moves with a button down), and shows an empty
  // alternate screen with the cursor hidden. On POSIX systems bracketed
  // paste is on, so that pasted text is no key, and the terminal reports
  // the mouse in the SGR form. On a Windows console the mouse's records are
  // read, Quick Edit off meanwhile; where virtual-terminal output cannot be
  // turned on, a screen buffer of its own stands for the alternate screen,
  // and escapes() is then false.
  void start();
  bool escapes() const;

  // Replaces the screen with `screen`: lines ending in '\n', escapes only
  // where escapes() is true.
  void draw(const std::string& screen);

  // Waits for the next key (or mouse action), change of size or return from
  // a stop. A lone
  // Esc counts once no more bytes follow within a tenth of a second. On a
  // signal that ends the process (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM,
  // SIGUSR1, ...; unless ignored when the view started) throws interrupted,
  // and the terminal is put back as the object is destroyed. On POSIX
  // systems Ctrl-Z and SIGTSTP put the terminal back and stop the process
  // (unless SIGTSTP was ignored when the view started: then Ctrl-Z does
  // nothing); once it continues, the view is shown again and next() returns
  // resumed, the mouse reported again. The end of the terminal's input
  // reads as a leave key.
  tune_event next();

  // True where next() has something to return at once (input that has come
  // already, or a signal), without waiting for more.
  bool pending();

  // Puts the terminal back exactly as it was before start() (the mouse no
  // longer reported). Throws failure
  // if it cannot be written.
  void finish();

  struct state;

 private:
  std::unique_ptr<state> state_;
};

}  // namespace rawstretch

#endif
