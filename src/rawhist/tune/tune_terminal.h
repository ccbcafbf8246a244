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

  // While the image loads, before start(): on POSIX systems the keys typed
  // are not echoed (Ctrl-C, Ctrl-\ and Ctrl-Z act as usual), and a signal
  // that ends or stops the process puts the terminal back first (a stop
  // stops the whole job, and once it continues the keys are held again).
  // Whatever is typed before the first draw is dropped then, on every
  // system. Throws failure if the terminal refuses.
  void hold_keys();

  // Says on the terminal, on the line the cursor is on, that the image is
  // being read; start() erases it, as does every way out. Nothing on
  // Windows.
  void say_loading();

  // Takes the keys as they are typed (no echo, Ctrl-C a key) and the mouse
  // (presses, releases and moves with a button down), and shows an empty
  // alternate screen with the cursor hidden, after hold_keys() if it was
  // not called. On POSIX systems bracketed
  // paste is on, so that pasted text is no key, and the terminal reports
  // the mouse in the SGR form. On a Windows console the mouse's records are
  // read, Quick Edit off meanwhile; where virtual-terminal output cannot be
  // turned on, a screen buffer of its own stands for the alternate screen,
  // and escapes() is then false.
  void start();
  bool escapes() const;

  // Replaces the screen with `screen`: lines ending in '\n', escapes only
  // where escapes() is true. The keys typed before the first draw are
  // dropped just before it is written.
  void draw(const std::string& screen);

  // Waits for the next key (or mouse action), change of size or return from
  // a stop. A lone
  // Esc counts once no more bytes follow within a tenth of a second. On a
  // signal that ends the process (see stop_signals(); unless ignored when
  // the view started, or handled by a host) throws interrupted, and the
  // terminal is put back as the object is destroyed; a fault's handler
  // (SIGSEGV, SIGABRT, ...) puts it back itself before the process ends. On
  // POSIX systems Ctrl-Z and SIGTSTP put the terminal back and stop the
  // whole job, as Ctrl-Z does in the terminal's usual mode (unless SIGTSTP
  // was ignored when the view started: then Ctrl-Z does nothing); once it
  // continues, the view is shown again and next() returns resumed, the
  // mouse reported again. The end of the terminal's input reads as a leave
  // key.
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
