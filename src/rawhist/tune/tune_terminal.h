// SPDX-License-Identifier: MIT
// The terminal rawhist --tune draws on and reads keys from: /dev/tty, or the
// console (CONIN$ and CONOUT$) on Windows, whatever standard input and
// output are, so that the chosen bounds can go to a pipe. It writes what it
// is given and decodes what is typed; what to draw is the view's. Platform
// parts: tune_terminal_posix.cc, tune_terminal_windows.cc.
#ifndef RAWSTRETCH_TUNE_TERMINAL_H
#define RAWSTRETCH_TUNE_TERMINAL_H

#include <chrono>
#include <memory>
#include <string>

#include "console.h"
#include "terminal_input.h"
#include "terminal_replies.h"
#include "tune_io.h"

namespace rawstretch {

class tune_terminal final : public tune_io {
 public:
  // Opens the terminal. Throws failure (exit_bad_usage) when the process
  // has none.
  tune_terminal();
  // Puts the terminal back if finish() was not reached (an error).
  ~tune_terminal() override;

  // The size now (assumed_terminal_size where it does not tell).
  terminal_size size() const override;

  // The size in pixels as the system reports it (zeros where it does not).
  pixel_size pixels() const override;

  // Whether the terminal's replies to queries reach the view: on POSIX
  // systems always; on Windows in Windows Terminal (WT_SESSION) where the
  // console takes virtual-terminal input, which carries them.
  bool can_ask() const override;

  // Sends `queries` (graphics_queries()) with the next draw, just after the
  // keys typed blind are dropped, so that no reply is dropped with them
  // (at once where the view is drawn already). From then on what comes is
  // read for the replies among the keys, a reply split across reads too;
  // once the reply to DA1 ends the batch, or `deadline` has passed since it
  // went out, next() returns answered, and replies() holds what came. A
  // reply that comes after the deadline is no key either, and half a reply
  // followed by nothing for a key's time is dropped. Keys typed meanwhile
  // are kept, in order. On POSIX systems every way out (finish(), a stop,
  // a suspend) first reads the replies still owed, until the batch ends or
  // the deadline passes, so that none is left for the shell; on Windows
  // finish() does. What comes is read by terminal_input.
  void ask(const std::string& queries, std::chrono::milliseconds deadline) override;
  const terminal_replies& replies() const override;

  // Bytes that every way out writes before the view's own (a stop's handler
  // too): ST, which ends an escape string cut short, and what deletes the
  // images shown. At most 255 bytes.
  void on_leave(const std::string& bytes) override;

  // While the image loads, before start(): on POSIX systems the keys typed
  // are not echoed, and Ctrl-C, Ctrl-\ and Ctrl-Z act as usual (a stop
  // puts the terminal back first; a suspend stops the whole job and holds
  // the keys again once it continues). Throws failure if the terminal
  // refuses.
  void hold_keys();

  // Says on the line the cursor is on that the image is being read; start()
  // erases it, as does every way out. Nothing on Windows.
  void say_loading();

  // Takes the keys as they are typed (no echo, Ctrl-C a key) and the mouse
  // (presses, releases and moves with a button down), and shows an empty
  // alternate screen with the cursor hidden, after hold_keys() if it was
  // not called. On POSIX systems pasted text is marked (bracketed paste) and
  // the mouse reported in the SGR form; on a Windows console the mouse's
  // records are read, Quick Edit off meanwhile, and where virtual-terminal
  // output cannot be turned on a screen buffer of its own stands for the
  // alternate screen: escapes() is then false.
  void start() override;
  bool escapes() const override;

  // Writes `text`: with escapes(), the bytes as they are; without, the
  // lines of a screen ('\n' after each), in place, padded to the width.
  // The keys typed before the first draw, blind, are dropped just before it.
  void draw(const std::string& text) override;

  // Waits for the next key (or mouse action), change of size or return from
  // a suspend. A lone Esc counts once no more bytes follow within a tenth of
  // a second; the end of the terminal's input reads as a leave key. A stop
  // ends the process from its handler, the terminal put back (stop.h). On
  // POSIX systems Ctrl-Z and SIGTSTP put the terminal back and stop the
  // whole job, as Ctrl-Z does in the terminal's usual mode (unless SIGTSTP
  // was ignored when the view started: then Ctrl-Z does nothing); once it
  // continues, the view is shown again and next() returns resumed. With
  // `until`, returns idle where nothing comes by then.
  tune_event next(std::optional<input_clock::time_point> until) override;

  input_clock::time_point now() override;

  // True where next() has something to return at once (input that has come
  // already, or a signal), without waiting for more.
  bool pending() override;

  // Puts the terminal back exactly as it was before hold_keys(). Throws
  // failure if it cannot be written.
  void finish() override;

  struct state;

 private:
  std::unique_ptr<state> state_;
};

}  // namespace rawstretch

#endif
