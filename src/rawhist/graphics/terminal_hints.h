// SPDX-License-Identifier: MIT
// What the environment says about the terminal's graphics. Variables are
// inherited by whatever a terminal starts, other terminals included, so
// these are hints: the terminal's own replies (terminal_replies.h) decide
// where they can.
#ifndef RAWSTRETCH_GRAPHICS_TERMINAL_HINTS_H
#define RAWSTRETCH_GRAPHICS_TERMINAL_HINTS_H

#include <functional>
#include <string>

namespace rawstretch {

struct terminal_hints {
  // TERM as set; empty where it is not.
  std::string term;
  // Inside tmux or GNU screen (TMUX, STY, or TERM screen... or tmux...):
  // the replies describe the multiplexer, and images pass it badly.
  bool multiplexer = false;
  // TERM is dumb, or empty outside Windows Terminal (where a Windows
  // program sees none): no escapes at all.
  bool dumb = false;
  // A terminal that shows iTerm2 inline images: iTerm2 (TERM_PROGRAM
  // iTerm.app, or LC_TERMINAL iTerm2, which passes ssh), WezTerm
  // (TERM_PROGRAM WezTerm, WEZTERM_EXECUTABLE), mlterm (MLTERM), Konsole
  // (KONSOLE_VERSION).
  bool iterm_images = false;
  // WezTerm, whose kitty graphics are partial: iTerm2 images preferred.
  bool wezterm = false;
  // A terminal known for the kitty graphics protocol (KITTY_WINDOW_ID,
  // TERM xterm-kitty or xterm-ghostty, TERM_PROGRAM ghostty).
  bool kitty_graphics = false;
  // Windows Terminal (WT_SESSION), which has sixel from version 1.22.
  bool windows_terminal = false;
  // The variable that gave the hint of the terminal, as NAME=value, for
  // messages; empty where none did.
  std::string because;
};

// `variable` gives the value of an environment variable, or nullptr where it
// is not set (std::getenv, or a table in the tests).
using environment_lookup = std::function<const char*(const char*)>;

terminal_hints read_terminal_hints(const environment_lookup& variable);

// The hints of this process's environment, read on the first call: the one
// place the program reads the variables that describe its terminal.
const terminal_hints& environment_hints();

}  // namespace rawstretch

#endif
