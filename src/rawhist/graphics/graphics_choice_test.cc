// SPDX-License-Identifier: MIT
#include "graphics_choice.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "recorded_replies.h"
#include "sixel_image.h"
#include "terminal_test_support.h"

namespace rawstretch {
namespace {

using test::hints_of;
using test::replies_of;

// Recorded replies of real terminals.
const std::string& xterm_vt340 = test::recorded::xterm_vt340_256;
// Unlike xterm_vt340, this one leads to no graphics and to the default register count in the tests
// below.
const std::string& xterm_vt420 = test::recorded::xterm_vt420;
const std::string& mlterm = test::recorded::mlterm;
const std::string& kitty = test::recorded::kitty;

TEST(ChooseGraphics, FromHintsAndReplies) {
  const std::map<std::string, std::string> xterm_env = {{"TERM", "xterm"}};
  // TERM is the same as in xterm_env, so MLTERM alone makes the difference between iterm and sixel
  // for mlterm's replies below.
  const std::map<std::string, std::string> mlterm_env = {{"TERM", "xterm"}, {"MLTERM", "3.9.0"}};
  const std::map<std::string, std::string> kitty_env = {{"TERM", "xterm-kitty"},
                                                        {"KITTY_WINDOW_ID", "1"}};
  // The expected iterm needs two hints from these variables: one to pass over the OK to kitty's
  // query, and one to allow iTerm2 images.
  const std::map<std::string, std::string> wezterm_env = {{"TERM", "xterm-256color"},
                                                          {"TERM_PROGRAM", "WezTerm"}};
  // Paired below with kitty's own replies too, to show that a multiplexer's hint outweighs them.
  const std::map<std::string, std::string> tmux_env = {{"TERM", "tmux-256color"},
                                                       {"TMUX", "/tmp/tmux-0/default,1,0"}};
  // Many rows pair the same replies with another environment, or the reverse, so that a failure
  // points to the hint or the reply that was misread. The replies are the raw bytes a terminal
  // sends, escapes included.
  const struct {
    const char* what;
    std::map<std::string, std::string> environment;
    std::string replies;
    graphics_protocol expected;
  } rows[] = {
      {"xterm as a VT340", xterm_env, xterm_vt340, graphics_protocol::sixel},
      {"xterm as a VT420", xterm_env, xterm_vt420, graphics_protocol::none},
      {"mlterm: iTerm2 images before sixel", mlterm_env, mlterm, graphics_protocol::iterm},
      {"mlterm without its variable (su, ssh): sixel", xterm_env, mlterm, graphics_protocol::sixel},
      {"kitty", kitty_env, kitty, graphics_protocol::kitty},
      {"kitty, its variables lost", xterm_env, kitty, graphics_protocol::kitty},
      {"an xterm started from kitty inherits its variables", kitty_env, xterm_vt340,
       graphics_protocol::sixel},
      {"an xterm started from mlterm: XTVERSION names xterm", mlterm_env, xterm_vt420,
       graphics_protocol::none},
      {"WezTerm answers kitty's query, but iTerm2 images are whole", wezterm_env,
       "\x1b_Gi=31;OK\x1b\\\x1bP>|WezTerm 20240203\x1b\\\x1b[?65;4;6;18;22c",
       graphics_protocol::iterm},
      {"a silent terminal", kitty_env, "", graphics_protocol::none},
      {"a silent iTerm2 hint", mlterm_env, "", graphics_protocol::none},
      {"tmux answers for itself", tmux_env, "\x1b[?1;2c", graphics_protocol::none},
      {"tmux, whatever the replies", tmux_env, kitty, graphics_protocol::none},
      {"dumb", {{"TERM", "dumb"}}, xterm_vt340, graphics_protocol::none},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Compares names, so that a failure prints "sixel" and not a number; the std::string on one
    // side makes it a comparison of text, not of pointers.
    EXPECT_EQ(
        graphics_protocol_name(choose_graphics(hints_of(r.environment), replies_of(r.replies))),
        std::string(graphics_protocol_name(r.expected)));
  }
}

TEST(ChooseGraphics, QueriesOnlyWhereTheyCanBeAnswered) {
  EXPECT_TRUE(should_query_graphics(hints_of({{"TERM", "xterm"}})));
  // The presence of TMUX is enough here, whatever TERM says.
  EXPECT_FALSE(should_query_graphics(hints_of({{"TERM", "xterm"}, {"TMUX", "x"}})));
  // A TERM of "screen" counts as a multiplexer without a variable of its own.
  EXPECT_FALSE(should_query_graphics(hints_of({{"TERM", "screen"}})));
  EXPECT_FALSE(should_query_graphics(hints_of({{"TERM", "dumb"}})));
}

TEST(SixelRegisters, ReportedOrTheDefault) {
  EXPECT_EQ(sixel_registers_of(replies_of(xterm_vt340)), 256);
  // The count is taken from the last number of the report ending in S, which comes before the DA1
  // answer.
  EXPECT_EQ(sixel_registers_of(replies_of("\x1b[?1;0;16S\x1b[?63;4c")), 16);
  // Compared with the constant, so the test still holds if the default is changed.
  EXPECT_EQ(sixel_registers_of(replies_of(xterm_vt420)), default_sixel_registers);
}

}  // namespace
}  // namespace rawstretch
