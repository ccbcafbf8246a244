// SPDX-License-Identifier: MIT
#include "terminal_hints.h"

#include <cstdlib>

namespace rawstretch {

namespace {

// Turns environment variables into hints about the terminal. read_terminal_hints asks the given
// lookup for each variable and sets flags that do not exclude one another, since variables of
// several terminals may be inherited together. The order of its checks matters only for `because`,
// which keeps the first match, so a multiplexer is named before the terminal around it.
// environment_hints runs it once on the real environment and keeps the result.
bool starts_with(const std::string& text, const char* prefix) {
  // A text shorter than the prefix compares unequal, so an empty TERM matches neither prefix.
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

terminal_hints read_terminal_hints(const environment_lookup& variable) {
  terminal_hints hints;
  const auto value = [&](const char* name) {
    const char* v = variable(name);
    return v != nullptr ? std::string(v) : std::string();
  };
  // A variable set to an empty string counts as set here, while value() gives the same empty
  // string for it as for an unset one.
  const auto is_set = [&](const char* name) { return variable(name) != nullptr; };
  // The first variable that said something, for messages.
  const auto note = [&](const char* name) {
    if (hints.because.empty()) hints.because = std::string(name) + "=" + value(name);
  };

  hints.term = value("TERM");
  const std::string& term = hints.term;
  const std::string program = value("TERM_PROGRAM");
  for (const char* name : {"TMUX", "STY"}) {
    if (is_set(name)) {
      hints.multiplexer = true;
      note(name);
    }
  }
  if (starts_with(term, "screen") || starts_with(term, "tmux")) {
    hints.multiplexer = true;
    note("TERM");
  }
  if (program == "tmux") {
    hints.multiplexer = true;
    note("TERM_PROGRAM");
  }
  // A Windows program sees no TERM, in Windows Terminal too.
  hints.dumb = (term.empty() && !is_set("WT_SESSION")) || term == "dumb";

  if (program == "iTerm.app") {
    hints.iterm_images = true;
    note("TERM_PROGRAM");
  }
  if (value("LC_TERMINAL") == "iTerm2") {
    hints.iterm_images = true;
    note("LC_TERMINAL");
  }
  if (program == "WezTerm" || is_set("WEZTERM_EXECUTABLE")) {
    hints.iterm_images = true;
    hints.wezterm = true;
    // Names the variable that matched, TERM_PROGRAM first where both do.
    note(program == "WezTerm" ? "TERM_PROGRAM" : "WEZTERM_EXECUTABLE");
  }
  if (is_set("MLTERM")) {
    hints.iterm_images = true;
    note("MLTERM");
  }
  if (is_set("KONSOLE_VERSION")) {
    hints.iterm_images = true;
    note("KONSOLE_VERSION");
  }
  if (is_set("KITTY_WINDOW_ID")) {
    hints.kitty_graphics = true;
    note("KITTY_WINDOW_ID");
  }
  if (term == "xterm-kitty" || term == "xterm-ghostty") {
    hints.kitty_graphics = true;
    note("TERM");
  }
  if (program == "ghostty") {
    hints.kitty_graphics = true;
    note("TERM_PROGRAM");
  }
  if (is_set("WT_SESSION")) {
    hints.windows_terminal = true;
    note("WT_SESSION");
  }
  return hints;
}

const terminal_hints& environment_hints() {
  // Initialised once, even with several threads calling; later changes to the environment are not
  // seen.
  static const terminal_hints hints =
      read_terminal_hints([](const char* name) { return std::getenv(name); });
  return hints;
}

}  // namespace rawstretch
