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
  enum class kind { key, resized } what = kind::key;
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

  // Takes the keys as they are typed (no echo, Ctrl-C a key), and shows an
  // empty alternate screen with the cursor hidden. On a Windows console
  // where virtual-terminal output cannot be turned on, a screen buffer of
  // its own stands for the alternate screen, and escapes() is then false.
  void start();
  bool escapes() const;

  // Replaces the screen with `screen`: lines ending in '\n', escapes only
  // where escapes() is true.
  void draw(const std::string& screen);

  // Waits for the next key or change of size. A lone Esc counts once no
  // more bytes follow within a tenth of a second. On SIGTERM, SIGHUP, SIGINT
  // or SIGQUIT (unless ignored when the view started) throws interrupted,
  // and the terminal is put back as the object is destroyed. The end of the
  // terminal's input reads as a leave key.
  tune_event next();

  // Puts the terminal back exactly as it was before start(). Throws failure
  // if it cannot be written.
  void finish();

  struct state;

 private:
  std::unique_ptr<state> state_;
};

}  // namespace rawstretch

#endif
