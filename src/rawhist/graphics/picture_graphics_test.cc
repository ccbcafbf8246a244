// SPDX-License-Identifier: MIT
#include "picture_graphics.h"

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

// Replies recorded from the terminals of the graphics tests, in their
// windows: xterm -ti vt340 at 100 x 46, mlterm and kitty at 80 x 40.
const std::string& xterm_replies = test::recorded::xterm_vt340_256_100x46;
// A row that uses one of these window recordings has to pass the cells of the same window: a size
// in pixels gives the right cell only when divided by the columns and rows it was measured with.
const std::string& mlterm_replies = test::recorded::mlterm_80x40;
const std::string& kitty_replies = test::recorded::kitty_80x40;

// Recorded replies of real terminals.
const std::string& xterm_vt340 = test::recorded::xterm_vt340_256;
// The same terminal as above under another identity: the VT340 replies must lead to sixel and
// these must not, so the pair covers both outcomes of the sixel check.
const std::string& xterm_vt420 = test::recorded::xterm_vt420;
const std::string& mlterm = test::recorded::mlterm;
const std::string& kitty = test::recorded::kitty;

// Rows reuse one recording under different environments, and one environment with different
// recordings, so that hints and replies are each shown to matter. The mlterm replies give iterm
// with the MLTERM variable and sixel without it.
TEST(ChooseGraphics, FromHintsAndReplies) {
  const std::map<std::string, std::string> xterm_env = {{"TERM", "xterm"}};
  const std::map<std::string, std::string> mlterm_env = {{"TERM", "xterm"}, {"MLTERM", "3.9.0"}};
  // Also used with xterm's replies and with none at all: the variables alone must not select
  // kitty, because only an answer to its query does.
  const std::map<std::string, std::string> kitty_env = {{"TERM", "xterm-kitty"},
                                                        {"KITTY_WINDOW_ID", "1"}};
  const std::map<std::string, std::string> wezterm_env = {{"TERM", "xterm-256color"},
                                                          {"TERM_PROGRAM", "WezTerm"}};
  // Paired below with kitty's own replies, which would select kitty anywhere else. The row fails
  // if the multiplexer check is moved behind the check of the replies.
  const std::map<std::string, std::string> tmux_env = {{"TERM", "tmux-256color"},
                                                       {"TMUX", "/tmp/tmux-0/default,1,0"}};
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
    // Compared by name so that a failure prints "sixel" rather than an enum value. One side is a
    // std::string, which makes this a comparison of text and not of two char pointers.
    EXPECT_EQ(
        graphics_protocol_name(choose_graphics(hints_of(r.environment), replies_of(r.replies))),
        std::string(graphics_protocol_name(r.expected)));
  }
}

// Covers automatic only. With that request, a false result can come only from the multiplexer or
// the dumb hint.
TEST(ChooseGraphics, QueriesOnlyWhereTheyCanBeAnswered) {
  EXPECT_TRUE(should_ask_terminal(graphics_request::automatic, hints_of({{"TERM", "xterm"}})));
  // TMUX must count as a multiplexer even where TERM looks like a plain xterm.
  EXPECT_FALSE(should_ask_terminal(graphics_request::automatic,
                                   hints_of({{"TERM", "xterm"}, {"TMUX", "x"}})));
  // Here TERM alone has to give the multiplexer away, as no TMUX variable is set.
  EXPECT_FALSE(should_ask_terminal(graphics_request::automatic, hints_of({{"TERM", "screen"}})));
  EXPECT_FALSE(should_ask_terminal(graphics_request::automatic, hints_of({{"TERM", "dumb"}})));
}

TEST(SixelRegisters, ReportedOrTheDefault) {
  EXPECT_EQ(sixel_registers_of(replies_of(xterm_vt340)), 256);
  // A reported count is taken as it is, even one below the default: 16 is not raised to 256.
  EXPECT_EQ(sixel_registers_of(replies_of("\x1b[?1;0;16S\x1b[?63;4c")), 16);
  // These replies give no count. The named constant is expected, so the test follows a change of
  // the default.
  EXPECT_EQ(sixel_registers_of(replies_of(xterm_vt420)), default_sixel_registers);
}

// Each name must survive the trip to a request and back, which also shows that all six requests
// are in the lookup table.
TEST(GraphicsRequest, NamesBothWays) {
  for (const char* name : {"auto", "kitty", "iterm", "sixel", "blocks", "ascii"}) {
    const std::optional<graphics_request> request = graphics_request_named(name);
    // Stops the test here on a failed lookup, since the next line dereferences the result.
    ASSERT_TRUE(request) << name;
    EXPECT_STREQ(graphics_request_name(*request), name);
  }
  // "none" is a name graphics_protocol_name() gives, but it is a protocol and not something that
  // can be requested. The next two check that case matters and that an empty name matches nothing.
  EXPECT_FALSE(graphics_request_named("none"));
  EXPECT_FALSE(graphics_request_named("Sixel"));
  EXPECT_FALSE(graphics_request_named(""));
}

TEST(ShouldAskTerminal, NotForCharactersNorInAMultiplexerOrADumbTerminal) {
  const terminal_hints xterm = hints_of({{"TERM", "xterm"}});
  EXPECT_TRUE(should_ask_terminal(graphics_request::automatic, xterm));
  EXPECT_TRUE(should_ask_terminal(graphics_request::sixel, xterm));  // for the cell size
  EXPECT_FALSE(should_ask_terminal(graphics_request::blocks, xterm));
  EXPECT_FALSE(should_ask_terminal(graphics_request::ascii, xterm));
  EXPECT_FALSE(should_ask_terminal(graphics_request::automatic,
                                   hints_of({{"TERM", "tmux-256color"}, {"TMUX", "x"}})));
  // Naming a protocol does not cause a query to a dumb terminal. decide_graphics() still keeps the
  // named protocol there, working from empty replies.
  EXPECT_FALSE(should_ask_terminal(graphics_request::kitty, hints_of({{"TERM", "dumb"}})));
  // No TERM is set here; its absence must not make Windows Terminal count as dumb.
  EXPECT_TRUE(should_ask_terminal(graphics_request::automatic, hints_of({{"WT_SESSION", "1"}})));
}

// The image is held for a picture in pixels only where one may be drawn.
TEST(PixelsPossible, WhereAProtocolIsNamedOrTheTerminalIsAsked) {
  const std::map<std::string, std::string> xterm_env = {{"TERM", "xterm"}};
  const std::map<std::string, std::string> tmux_env = {{"TERM", "tmux-256color"}, {"TMUX", "x"}};
  const std::map<std::string, std::string> dumb_env = {{"TERM", "dumb"}};
  // The tmux and dumb environments each appear twice, with automatic and with a named protocol:
  // the answer turns from false to true by the request alone. The characters rows use a plain
  // xterm, so only the request can make them false.
  const struct {
    std::map<std::string, std::string> environment;
    graphics_request request;
    bool expected;
  } rows[] = {
      {xterm_env, graphics_request::automatic, true},
      {tmux_env, graphics_request::automatic, false},
      {dumb_env, graphics_request::automatic, false},
      {dumb_env, graphics_request::sixel, true},
      {tmux_env, graphics_request::kitty, true},
      {xterm_env, graphics_request::iterm, true},
      {xterm_env, graphics_request::blocks, false},
      {xterm_env, graphics_request::ascii, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(graphics_request_name(r.request));
    EXPECT_EQ(pixels_possible(r.request, hints_of(r.environment)), r.expected);
  }
}

TEST(CellSize, FromTheFirstThatIsKnown) {
  // Shared by all rows. A text area of 600 x 598 gives 600 / 100 = 6 and 598 / 46 = 13 exactly;
  // the reported 604 x 602 leaves remainders of 4 and 4 and rounds down to the same 6 x 13.
  const terminal_size cells{100, 46};
  // Where a later source is present in the first two rows it would give another answer, so a wrong
  // order shows: 2000 x 2000 would make cells of 20 x 43, and 999 x 999 cells of 9 x 21. The
  // replies carry height before width, so 6;19;10 is a cell 10 wide and 19 high. In the last row
  // 90 / 100 and 40 / 46 both round to 0, which must give nothing rather than an empty cell.
  const struct {
    const char* what;
    std::string replies;
    pixel_size reported;
    std::optional<pixel_size> expected;
  } rows[] = {
      {"the cell's own reply first", "\x1b[6;19;10t\x1b[4;999;999t", {2000, 2000}, {{10, 19}}},
      {"then the text area's", "\x1b[4;598;600t", {2000, 2000}, {{6, 13}}},
      // xterm answers neither; its reported size holds a border of 2.
      {"then the system's, rounded down", xterm_replies, {604, 602}, {{6, 13}}},
      {"then the largest sixel image", xterm_replies, {0, 0}, {{6, 13}}},
      {"nothing known", "\x1b[?62;c", {0, 0}, std::nullopt},
      {"a size too small for a pixel a cell", "\x1b[4;40;90t", {0, 0}, std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::optional<pixel_size> cell = cell_size_of(replies_of(r.replies), cells, r.reported);
    // Once both are known to agree, r.expected can be dereferenced whenever cell holds a value. A
    // mismatch ends the whole test, leaving later rows unchecked.
    ASSERT_EQ(cell.has_value(), r.expected.has_value());
    if (cell) {
      EXPECT_EQ(cell->width, r.expected->width);
      EXPECT_EQ(cell->height, r.expected->height);
    }
  }
}

// Runs the whole decision. The rows cover the ways out of decide_graphics(): characters requested,
// no protocol chosen, no cell size under automatic, an assumed cell, and a cell worked out from
// replies or sizes.
TEST(DecideGraphics, FromTheRequestHintsRepliesAndSizes) {
  const std::map<std::string, std::string> xterm_env = {{"TERM", "xterm"}};
  const std::map<std::string, std::string> mlterm_env = {{"TERM", "xterm"}, {"MLTERM", "3.9.0"}};
  // Windows Terminal's row has only a DA1 reply and a reported size of zeros, so nothing gives a
  // cell size. The 10 x 20 it expects can come only from assumed_cell, which automatic uses for
  // this hint alone.
  const std::map<std::string, std::string> wt_env = {{"WT_SESSION", "0f2c"}};
  // Used with sixel named. Automatic would give none in a multiplexer, but a named protocol does
  // not pass through choose_graphics().
  const std::map<std::string, std::string> tmux_env = {{"TERM", "tmux-256color"}, {"TMUX", "x"}};
  // Rows that end in none expect a 0 x 0 cell and 256 registers: decide_graphics() returns before
  // filling either, even when kitty's replies would have given a cell size. Registers are filled
  // for every protocol that stands, so mlterm expects 1024 with iterm as well as with sixel. The
  // silent terminal with sixel named gets its cell from the reported size: 640 / 80 = 8 and 384 /
  // 24 = 16.
  const struct {
    const char* what;
    graphics_request request;
    std::map<std::string, std::string> environment;
    std::string replies;
    terminal_size cells;
    pixel_size reported;
    graphics_protocol protocol;
    pixel_size cell;
    int registers;
  } rows[] = {
      {"xterm",
       graphics_request::automatic,
       xterm_env,
       xterm_replies,
       {100, 46},
       {604, 602},
       graphics_protocol::sixel,
       {6, 13},
       256},
      {"mlterm",
       graphics_request::automatic,
       mlterm_env,
       mlterm_replies,
       {80, 40},
       {800, 760},
       graphics_protocol::iterm,
       {10, 19},
       1024},
      {"mlterm, sixel asked for",
       graphics_request::sixel,
       mlterm_env,
       mlterm_replies,
       {80, 40},
       {800, 760},
       graphics_protocol::sixel,
       {10, 19},
       1024},
      {"kitty",
       graphics_request::automatic,
       xterm_env,
       kitty_replies,
       {80, 40},
       {720, 720},
       graphics_protocol::kitty,
       {9, 18},
       256},
      {"a silent terminal",
       graphics_request::automatic,
       xterm_env,
       "",
       {80, 24},
       {640, 384},
       graphics_protocol::none,
       {0, 0},
       256},
      {"a silent terminal, sixel asked for",
       graphics_request::sixel,
       xterm_env,
       "",
       {80, 24},
       {640, 384},
       graphics_protocol::sixel,
       {8, 16},
       256},
      {"nothing known of the cell, sixel asked for",
       graphics_request::sixel,
       tmux_env,
       "",
       {80, 24},
       {0, 0},
       graphics_protocol::sixel,
       {10, 20},
       256},
      {"sixel without a cell size: characters",
       graphics_request::automatic,
       xterm_env,
       "\x1b[?62;4c",
       {80, 24},
       {0, 0},
       graphics_protocol::none,
       {0, 0},
       256},
      {"Windows Terminal draws sixel in cells of 10 x 20",
       graphics_request::automatic,
       wt_env,
       "\x1b[?61;4;6;7;14;21;22;23;24;28;32;42c",
       {120, 30},
       {0, 0},
       graphics_protocol::sixel,
       {10, 20},
       256},
      {"characters asked for",
       graphics_request::blocks,
       xterm_env,
       kitty_replies,
       {80, 40},
       {720, 720},
       graphics_protocol::none,
       {0, 0},
       256},
      {"ascii asked for",
       graphics_request::ascii,
       xterm_env,
       kitty_replies,
       {80, 40},
       {720, 720},
       graphics_protocol::none,
       {0, 0},
       256},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const picture_graphics g = decide_graphics(r.request, hints_of(r.environment),
                                               replies_of(r.replies), r.cells, r.reported);
    EXPECT_EQ(g.protocol, r.protocol);
    EXPECT_EQ(g.cell.width, r.cell.width);
    EXPECT_EQ(g.cell.height, r.cell.height);
    EXPECT_EQ(g.sixel_registers, r.registers);
    EXPECT_FALSE(g.sixel_limit);  // each terminal's largest sixel image is its window
  }
}

// No cell or text area is reported, so the cell comes from the system's size: 1204 / 200 = 6 and
// 782 / 60 = 13. The cells then cover 1200 x 780 pixels, and the largest image of 1000 x 1000 is
// narrower than that, which makes it a limit.
TEST(DecideGraphics, ASixelLimitBelowTheWindowIsKept) {
  // xterm with a window larger than its largest graphic (maxGraphicSize).
  const picture_graphics g =
      decide_graphics(graphics_request::automatic, hints_of({{"TERM", "xterm"}}),
                      replies_of("\x1b[?2;0;1000;1000S\x1b[?63;4c"), {200, 60}, {1204, 782});
  EXPECT_EQ(g.protocol, graphics_protocol::sixel);
  EXPECT_EQ(g.cell.width, 6);
  EXPECT_EQ(g.cell.height, 13);
  // Has to hold before the limit is dereferenced below.
  ASSERT_TRUE(g.sixel_limit);
  EXPECT_EQ(g.sixel_limit->width, 1000);
  // The height is above the window's 780 and is still kept: the limit is taken whole when either
  // side falls short.
  EXPECT_EQ(g.sixel_limit->height, 1000);
}

// The area a picture gets in cells: their pixels, at most the largest sixel
// image; a limit reported to a terminal drawn with another protocol is not
// one.
TEST(AreaInPixels, TheCellsPixelsAtMostTheLargestSixelImage) {
  // xterm and mlterm with a window larger than their largest sixel image.
  const std::string replies = "\x1b[?2;0;1000;1000S\x1b[?63;4c";
  // Both results come from the same replies and sizes and differ only in the MLTERM variable, so
  // any difference in the areas is due to the protocol.
  const picture_graphics sixel =
      decide_graphics(graphics_request::automatic, hints_of({{"TERM", "xterm"}}),
                      replies_of(replies), {200, 60}, {1204, 782});
  // The replies hold a DA1 answer and no version, which is enough for the iterm hint to be taken.
  // The sixel limit is then never set, although the terminal reported one.
  const picture_graphics iterm = decide_graphics(graphics_request::automatic,
                                                 hints_of({{"TERM", "xterm"}, {"MLTERM", "3.9.0"}}),
                                                 replies_of(replies), {200, 60}, {1204, 782});
  // The rows below say nothing about the limit unless the two set-ups really ended in different
  // protocols, so a failure here stops the test.
  ASSERT_EQ(sixel.protocol, graphics_protocol::sixel);
  ASSERT_EQ(iterm.protocol, graphics_protocol::iterm);
  // Cells are 6 x 13 in every row. For sixel, 200 x 60 cells are 1200 x 780 and lose width to the
  // limit, 150 x 100 are 900 x 1300 and lose height, and 100 x 50 are 600 x 650 and lose nothing.
  // For iTerm2 images 200 x 100 cells keep their full 1200 x 1300.
  const struct {
    const char* what;
    // A reference to one of the two results above, which therefore have to outlive the table.
    const picture_graphics& graphics;
    std::size_t columns, rows;
    std::size_t width, height;
  } rows[] = {
      {"sixel, as wide as the limit allows", sixel, 200, 60, 1000, 780},
      {"sixel, as high as the limit allows", sixel, 150, 100, 900, 1000},
      {"sixel within the limit", sixel, 100, 50, 600, 650},
      {"no cells", sixel, 0, 0, 0, 0},
      {"iTerm2 images, whatever the sixel limit", iterm, 200, 100, 1200, 1300},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const pixel_area area = area_in_pixels(r.graphics, r.columns, r.rows);
    EXPECT_EQ(area.width, r.width);
    EXPECT_EQ(area.height, r.height);
  }
}

}  // namespace
}  // namespace rawstretch
