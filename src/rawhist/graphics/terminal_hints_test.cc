// SPDX-License-Identifier: MIT
#include "terminal_hints.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "terminal_test_support.h"

namespace rawstretch {
namespace {

using test::hints_of;

// Checks how the variables of an environment turn into hints about the terminal. The rows of one
// table each hold a map of variables, the six flags expected of it and the text that names the
// variable behind them. The loop hands each map to hints_of() and compares every flag and the
// text, so a flag set by mistake fails as much as one left out. The checks are EXPECTs under a
// trace, so a failing row does not hide the rows after it.
TEST(TerminalHints, FromTheEnvironment) {
  const struct {
    std::map<std::string, std::string> environment;
    // Filled by position, so the order here must match the rows. The flags are not exclusive:
    // WezTerm's rows set both iterm and wezterm, and the tmux row with KITTY_WINDOW_ID sets both
    // multiplexer and kitty.
    bool multiplexer, dumb, iterm, wezterm, kitty, windows_terminal;
    // The deciding variable as NAME=value. Where several give a hint one is named: with TMUX and
    // KITTY_WINDOW_ID both set, it is TMUX. A dumb terminal leaves it empty, as a plain xterm
    // does.
    std::string because;
  } rows[] = {
      {{{"TERM", "xterm"}}, false, false, false, false, false, false, ""},
      {{}, false, true, false, false, false, false, ""},  // no TERM
      {{{"TERM", "dumb"}}, false, true, false, false, false, false, ""},
      {{{"TERM", "xterm-kitty"}, {"KITTY_WINDOW_ID", "1"}},
       false,
       false,
       false,
       false,
       true,
       false,
       "KITTY_WINDOW_ID=1"},
      {{{"TERM", "xterm-ghostty"}, {"TERM_PROGRAM", "ghostty"}},
       false,
       false,
       false,
       false,
       true,
       false,
       "TERM=xterm-ghostty"},
      {{{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "iTerm.app"}},
       false,
       false,
       true,
       false,
       false,
       false,
       "TERM_PROGRAM=iTerm.app"},
      {{{"TERM", "xterm-256color"}, {"LC_TERMINAL", "iTerm2"}},
       false,
       false,
       true,
       false,
       false,
       false,
       "LC_TERMINAL=iTerm2"},
      {{{"TERM", "xterm-256color"}, {"TERM_PROGRAM", "WezTerm"}},
       false,
       false,
       true,
       true,
       false,
       false,
       "TERM_PROGRAM=WezTerm"},
      {{{"TERM", "wezterm"}, {"WEZTERM_EXECUTABLE", "/usr/bin/wezterm-gui"}},
       false,
       false,
       true,
       true,
       false,
       false,
       "WEZTERM_EXECUTABLE=/usr/bin/wezterm-gui"},
      {{{"TERM", "xterm"}, {"MLTERM", "3.9.0"}},
       false,
       false,
       true,
       false,
       false,
       false,
       "MLTERM=3.9.0"},
      {{{"TERM", "xterm-256color"}, {"KONSOLE_VERSION", "230804"}},
       false,
       false,
       true,
       false,
       false,
       false,
       "KONSOLE_VERSION=230804"},
      {{{"TERM", "xterm-256color"}, {"WT_SESSION", "0f2c"}},
       false,
       false,
       false,
       false,
       false,
       true,
       "WT_SESSION=0f2c"},
      // A Windows program in Windows Terminal sees no TERM: not dumb.
      {{{"WT_SESSION", "0f2c"}}, false, false, false, false, false, true, "WT_SESSION=0f2c"},
      // Multiplexers, which name themselves first; the terminal outside
      // them still hinted.
      {{{"TERM", "tmux-256color"}, {"TMUX", "/tmp/tmux-0/default,1,0"}, {"KITTY_WINDOW_ID", "1"}},
       true,
       false,
       false,
       false,
       true,
       false,
       "TMUX=/tmp/tmux-0/default,1,0"},
      {{{"TERM", "screen"}, {"STY", "12.pts-0.host"}},
       true,
       false,
       false,
       false,
       false,
       false,
       "STY=12.pts-0.host"},
      {{{"TERM", "screen-256color"}},
       true,
       false,
       false,
       false,
       false,
       false,
       "TERM=screen-256color"},
      {{{"TERM", "xterm"}, {"TERM_PROGRAM", "tmux"}},
       true,
       false,
       false,
       false,
       false,
       false,
       "TERM_PROGRAM=tmux"},
  };
  for (const auto& r : rows) {
    // An empty text would leave nothing to read in a failure's trace, so those rows are labelled
    // instead.
    SCOPED_TRACE(r.because.empty() ? "no hint" : r.because);
    const terminal_hints h = hints_of(r.environment);
    EXPECT_EQ(h.multiplexer, r.multiplexer);
    EXPECT_EQ(h.dumb, r.dumb);
    EXPECT_EQ(h.iterm_images, r.iterm);
    EXPECT_EQ(h.wezterm, r.wezterm);
    EXPECT_EQ(h.kitty_graphics, r.kitty);
    EXPECT_EQ(h.windows_terminal, r.windows_terminal);
    EXPECT_EQ(h.because, r.because);
  }
}

}  // namespace
}  // namespace rawstretch
