// SPDX-License-Identifier: MIT
// What the --tune loop needs of a terminal: its size, the bytes of a frame
// written, the input read with a deadline, the graphics queries and the
// way out. tune_terminal is the real one; a test gives a fake of its own.
#ifndef RAWSTRETCH_TUNE_IO_H
#define RAWSTRETCH_TUNE_IO_H

#include <chrono>
#include <optional>
#include <string>

#include "console.h"
#include "terminal_input.h"
#include "terminal_replies.h"

namespace rawstretch {

class tune_io {
 public:
  tune_io() = default;
  virtual ~tune_io() = default;
  tune_io(const tune_io&) = delete;
  tune_io& operator=(const tune_io&) = delete;

  // Takes the keys and the mouse and shows an empty screen for the view.
  virtual void start() = 0;

  // Whether frames are escapes as they are (else plain lines of a screen).
  virtual bool escapes() const = 0;

  // The size in cells now, and in pixels where the system tells (else
  // zeros).
  virtual terminal_size size() const = 0;
  virtual pixel_size pixels() const = 0;

  // Whether the terminal's replies to queries reach next().
  virtual bool can_ask() const = 0;

  // Sends `queries` with the next draw; next() returns answered once the
  // batch is answered or `deadline` has passed, with replies() then
  // holding what came.
  virtual void ask(const std::string& queries, std::chrono::milliseconds deadline) = 0;
  virtual const terminal_replies& replies() const = 0;

  // Bytes every way out writes before putting the terminal back (at most
  // 255): what takes the pictures shown away.
  virtual void on_leave(const std::string& bytes) = 0;

  // Writes one frame; returns once the terminal has taken it (as far as
  // the system tells).
  virtual void draw(const std::string& frame) = 0;

  // The next key, mouse action, resize, resume or answer; with `until`,
  // idle where nothing comes by then.
  virtual tune_event next(std::optional<input_clock::time_point> until) = 0;

  // True where next() has something to return without waiting.
  virtual bool pending() = 0;

  // The time now, on the clock next()'s `until` is on.
  virtual input_clock::time_point now() = 0;

  // Puts the terminal back. Throws failure where it cannot be written.
  virtual void finish() = 0;
};

}  // namespace rawstretch

#endif
