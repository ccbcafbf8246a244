// SPDX-License-Identifier: MIT
#include "tune_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rawstretch {
namespace {

// Levels 0 to 199, one pixel each.
level_counts ramp() {
  level_counts counts;
  for (int v = 0; v < 200; ++v) counts.count[v] = 1;
  return counts;
}

TEST(MakeChoices, ThePresetsBoundsAndTheOneAfterTheClipGiven) {
  const tune_choices choices = make_choices(ramp(), {0, 199}, {5, 1});
  ASSERT_EQ(choices.presets.size(), 4u);
  // 1, 2, 4 and 10 pixels at each end.
  const stretch_bounds expected[] = {{0, 199}, {1, 198}, {3, 196}, {9, 190}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(choices.presets[i].low, expected[i].low) << i;
    EXPECT_EQ(choices.presets[i].high, expected[i].high) << i;
  }
  const struct {
    exact_percent clip;
    std::size_t first;
  } rows[] = {{{5, 1}, 1},
              {{3, 1}, 0},
              {{1, 0}, 2},
              {{3, 0}, 3},
              {{5, 0}, 0},
              {{20, 0}, 0},
              // a hair either side of a preset
              {{99999999999999999, 17}, 1},
              {{100000000000000001, 17}, 2}};
  for (const auto& r : rows) {
    EXPECT_EQ(make_choices(ramp(), {0, 199}, r.clip).first_preset, r.first)
        << r.clip.units << "e-" << r.clip.decimals;
  }
}

struct step {
  tune_action action;
  std::optional<level_range> pointer = std::nullopt;
  int move = 0;  // the step of move_low and move_high
};

std::string shown(const tune_state& s, tune_outcome::end ends) {
  return std::to_string(s.bounds.low) + " " + std::to_string(s.bounds.high) +
         (s.dragged == bound::low ? " dragging low" : "") +
         (s.dragged == bound::high ? " dragging high" : "") +
         (s.shown.clipping ? " clipping" : "") + (s.shown.before ? " before" : "") +
         (s.shown.log_counts ? " log" : "") + (s.shown.help ? " help" : "") +
         (ends == tune_outcome::end::accept ? " accept" : "") +
         (ends == tune_outcome::end::leave ? " leave" : "");
}

TEST(React, KeysAndTheMouseOnTheBoundsAndTheView) {
  const tune_choices choices = make_choices(ramp(), {108, 130}, {5, 1});
  constexpr auto press = tune_action::press;
  constexpr auto drag = tune_action::drag;
  constexpr auto release = tune_action::release;
  const auto at = [](std::int32_t v) { return std::optional<level_range>(level_range{v, v}); };
  const struct {
    const char* name;
    stretch_bounds from;
    std::vector<step> steps;
    std::string expected;
  } rows[] = {
      {"a press left of the low bound lowers it",
       {108, 130},
       {{press, at(100)}},
       "100 130 dragging low"},
      {"right of the high bound raises it",
       {108, 130},
       {{press, at(140)}},
       "108 140 dragging high"},
      {"between them, the nearer moves", {108, 130}, {{press, at(112)}}, "112 130 dragging low"},
      {"nearer the high one", {108, 130}, {{press, at(125)}}, "108 125 dragging high"},
      {"half way: the low one", {108, 130}, {{press, at(119)}}, "119 130 dragging low"},
      {"a column that holds the bound leaves it where it is",
       {108, 130},
       {{press, level_range{106, 109}}},
       "108 130 dragging low"},
      {"a column of several levels: its first",
       {108, 130},
       {{press, level_range{96, 99}}},
       "96 130 dragging low"},
      {"equal bounds: the high one above them",
       {110, 110},
       {{press, at(115)}},
       "110 115 dragging high"},
      {"equal bounds: the low one below them",
       {110, 110},
       {{press, at(105)}},
       "105 110 dragging low"},
      {"inverted: the nearer, whichever it is",
       {130, 108},
       {{press, at(100)}},
       "130 100 dragging high"},
      {"a drag moves the bound taken, past the other one too, until the release",
       {108, 130},
       {{press, at(108)}, {drag, at(115)}, {drag, at(140)}, {release, at(141)}, {drag, at(90)}},
       "141 130"},
      {"a press off the histogram takes no bound",
       {108, 130},
       {{press, std::nullopt}, {drag, at(100)}, {release, at(100)}},
       "108 130"},
      {"a drag off the histogram's ends stays where it was",
       {108, 130},
       {{press, at(128)}, {drag, std::nullopt}},
       "108 128 dragging high"},
      {"keys during a drag",
       {108, 130},
       {{press, at(108)}, {tune_action::move_high, std::nullopt, 1}, {drag, at(104)}},
       "104 131 dragging low"},
      {"p steps through the presets after the clip given",
       {108, 130},
       {{tune_action::preset}, {tune_action::preset}, {tune_action::preset}},
       "9 190"},
      {"then round",
       {108, 130},
       {{tune_action::preset}, {tune_action::preset}, {tune_action::preset}, {tune_action::preset}},
       "0 199"},
      {"a goes back to the suggested bounds, and p starts again",
       {108, 130},
       {{tune_action::preset},
        {tune_action::preset},
        {tune_action::suggested},
        {tune_action::preset}},
       "1 198"},
      {"c, b and l turn on and off",
       {108, 130},
       {{tune_action::clipping},
        {tune_action::before_after},
        {tune_action::log_counts},
        {tune_action::before_after}},
       "108 130 clipping log"},
      {"? shows the help, and ends a drag",
       {108, 130},
       {{press, at(108)}, {tune_action::help}, {drag, at(100)}},
       "108 130 help"},
      {"any key closes the help, and does nothing else",
       {108, 130},
       {{tune_action::help}, {tune_action::leave}},
       "108 130"},
      {"Enter too", {108, 130}, {{tune_action::help}, {tune_action::accept}}, "108 130"},
      {"a press too", {108, 130}, {{tune_action::help}, {press, at(100)}}, "108 130"},
      {"a key with no action of its own too",
       {108, 130},
       {{tune_action::help}, {tune_action::other}},
       "108 130"},
      {"which otherwise does nothing", {108, 130}, {{tune_action::other}}, "108 130"},
      {"a suspend or a release does not",
       {108, 130},
       {{tune_action::help}, {tune_action::suspend}, {release, at(100)}},
       "108 130 help"},
      {"Enter accepts", {108, 130}, {{tune_action::accept}}, "108 130 accept"},
      {"q leaves",
       {108, 130},
       {{tune_action::move_low, std::nullopt, -1}, {tune_action::leave}},
       "107 130 leave"},
      {"arrows and s as before",
       {108, 130},
       {{tune_action::move_low, std::nullopt, 10}, {tune_action::swap}},
       "130 118"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    tune_state state;
    state.bounds = r.from;
    state.next_preset = choices.first_preset;
    tune_outcome outcome{state};
    for (const step& s : r.steps) {
      tune_key key;
      key.action = s.action;
      key.step = s.move;
      outcome = react(outcome.state, key, choices, s.pointer);
    }
    EXPECT_EQ(shown(outcome.state, outcome.ends), r.expected);
  }
}

// z and the mouse on the picture drawn with the terminal's graphics.
TEST(React, ZoomAndDragsOnThePicture) {
  const tune_choices choices = make_choices(ramp(), {108, 130}, {5, 1});
  const auto key = [](tune_action action) {
    tune_key k;
    k.action = action;
    return k;
  };
  const auto over = [](std::size_t x, std::size_t y, std::int64_t px, std::int64_t py) {
    picture_pointer p;
    p.on = picture_point{x, y};
    p.x = px;
    p.y = py;
    return std::optional<picture_pointer>(p);
  };
  picture_pointer off_picture;
  off_picture.x = 900;
  off_picture.y = 900;
  const auto off = std::optional<picture_pointer>(off_picture);
  const auto point = [](const std::optional<picture_point>& p) {
    return p ? std::to_string(p->x) + "," + std::to_string(p->y) : std::string("-");
  };
  tune_state s;
  s.bounds = {108, 130};
  // Characters: z does nothing, and a press on the picture notes no pixel
  // for it.
  s = react(s, key(tune_action::zoom), choices, std::nullopt).state;
  s = react(s, key(tune_action::press), choices, std::nullopt, over(5, 6, 50, 60)).state;
  s = react(s, key(tune_action::release), choices, std::nullopt, over(5, 6, 50, 60)).state;
  EXPECT_FALSE(s.zoomed);
  EXPECT_FALSE(s.pressed);
  s.pixels = true;
  // z with nothing pressed: the image's centre (the loop's to settle).
  s = react(s, key(tune_action::zoom), choices, std::nullopt).state;
  EXPECT_TRUE(s.zoomed);
  EXPECT_FALSE(s.centre);
  s = react(s, key(tune_action::zoom), choices, std::nullopt).state;
  EXPECT_FALSE(s.zoomed);
  // A press off the picture notes nothing; one on it notes the held pixel.
  s = react(s, key(tune_action::press), choices, std::nullopt, off).state;
  EXPECT_FALSE(s.pressed);
  s = react(s, key(tune_action::press), choices, std::nullopt, over(40, 30, 50, 60)).state;
  s = react(s, key(tune_action::release), choices, std::nullopt, over(40, 30, 50, 60)).state;
  EXPECT_EQ(point(s.pressed), "40,30");
  EXPECT_FALSE(s.panning);  // not zoomed: no drag
  s = react(s, key(tune_action::zoom), choices, std::nullopt).state;
  EXPECT_TRUE(s.zoomed);
  EXPECT_EQ(point(s.centre), "40,30");
  // Zoomed, a drag moves the picture with the pointer: the centre the other
  // way, never below 0, off the picture too, until the release.
  s = react(s, key(tune_action::press), choices, std::nullopt, over(35, 28, 100, 50)).state;
  s = react(s, key(tune_action::drag), choices, std::nullopt, over(30, 33, 110, 45)).state;
  EXPECT_EQ(point(s.centre), "30,35");
  s = react(s, key(tune_action::drag), choices, std::nullopt, off).state;
  EXPECT_EQ(point(s.centre), "0,0");
  s = react(s, key(tune_action::release), choices, std::nullopt, over(0, 0, 60, 70)).state;
  EXPECT_EQ(point(s.centre), "80,10");
  s = react(s, key(tune_action::drag), choices, std::nullopt, over(0, 0, 0, 0)).state;
  EXPECT_EQ(point(s.centre), "80,10");  // released: no drag
  EXPECT_EQ(point(s.pressed), "35,28");
  // A press on the histogram takes a bound, zoomed or not.
  s = react(s, key(tune_action::press), choices, level_range{100, 100}, over(1, 1, 5, 5)).state;
  EXPECT_EQ(s.bounds.low, 100);
  EXPECT_FALSE(s.panning);
  s = react(s, key(tune_action::release), choices, level_range{100, 100}).state;
  // While the help shows, z only closes it.
  s = react(s, key(tune_action::help), choices, std::nullopt).state;
  s = react(s, key(tune_action::zoom), choices, std::nullopt).state;
  EXPECT_FALSE(s.shown.help);
  EXPECT_TRUE(s.zoomed);
  // z again: the whole picture; once more: around the point last pressed.
  s = react(s, key(tune_action::zoom), choices, std::nullopt).state;
  EXPECT_FALSE(s.zoomed);
  s = react(s, key(tune_action::zoom), choices, std::nullopt).state;
  EXPECT_EQ(point(s.centre), "35,28");
}

// The pointer over the picture, in graphics or half blocks: the cell noted, [ and ] from
// the levels under it, a drag that marks a region, a and p with one.
TEST(React, BoundsFromThePointerAndARegion) {
  const tune_choices whole = make_choices(ramp(), {10, 189}, {5, 1});
  const auto key = [](tune_action action, int column = 0, int row = 0) {
    tune_key k;
    k.action = action;
    k.column = column;
    k.row = row;
    return k;
  };
  // The pointer on the picture at image pixel (x, y), over `block`, its
  // levels `levels` where given.
  const auto on = [](std::size_t x, std::size_t y, const picture_rect& block,
                     std::optional<level_range> levels = std::nullopt) {
    picture_pointer p;
    p.on = picture_point{x, y};
    p.block = block;
    p.levels = levels;
    return std::optional<picture_pointer>(p);
  };
  const auto cell = [](const std::optional<screen_cell>& c) {
    return c ? std::to_string(c->column) + "," + std::to_string(c->row) : std::string("-");
  };
  const auto rect = [](const std::optional<picture_rect>& r) {
    return r ? std::to_string(r->left) + "," + std::to_string(r->top) + " " +
                   std::to_string(r->width) + "x" + std::to_string(r->height)
             : std::string("-");
  };
  tune_state s;
  s.bounds = {10, 189};
  s.pixels = true;
  // A move over the picture notes the cell; off it, none.
  s = react(s, key(tune_action::hover, 4, 3), whole, std::nullopt, on(8, 6, {8, 6, 2, 2})).state;
  EXPECT_EQ(cell(s.over), "4,3");
  picture_pointer off_picture;
  s = react(s, key(tune_action::hover, 60, 3), whole, std::nullopt, off_picture).state;
  EXPECT_EQ(cell(s.over), "-");
  // [ and ]: the lowest and the highest under the pointer; nothing where
  // it is off the picture.
  s = react(s, key(tune_action::low_here), whole, std::nullopt, off_picture).state;
  s = react(s, key(tune_action::high_here), whole, std::nullopt).state;
  EXPECT_EQ(s.bounds.low, 10);
  EXPECT_EQ(s.bounds.high, 189);
  s = react(s, key(tune_action::low_here), whole, std::nullopt,
            on(8, 6, {8, 6, 2, 2}, level_range{40, 70}))
          .state;
  EXPECT_EQ(s.bounds.low, 40);
  s = react(s, key(tune_action::high_here), whole, std::nullopt,
            on(8, 6, {8, 6, 2, 2}, level_range{40, 70}))
          .state;
  EXPECT_EQ(s.bounds.high, 70);
  // A press and a release on the same cell mark nothing.
  s = react(s, key(tune_action::press, 4, 3), whole, std::nullopt, on(8, 6, {8, 6, 2, 2})).state;
  EXPECT_TRUE(s.marking);
  s = react(s, key(tune_action::release, 4, 3), whole, std::nullopt, on(8, 6, {8, 6, 2, 2})).state;
  EXPECT_FALSE(s.marking);
  EXPECT_EQ(rect(s.region), "-");
  // A drag from one cell to another, up and to the left: the two blocks'
  // span, its choices left to the loop.
  s = react(s, key(tune_action::press, 4, 3), whole, std::nullopt, on(8, 6, {8, 6, 2, 2})).state;
  s = react(s, key(tune_action::drag, 2, 2), whole, std::nullopt, on(4, 4, {4, 4, 2, 2})).state;
  EXPECT_EQ(cell(s.marking ? std::optional<screen_cell>(s.marking->to) : std::nullopt), "2,2");
  s = react(s, key(tune_action::release, 1, 1), whole, std::nullopt, on(2, 2, {2, 2, 2, 2})).state;
  EXPECT_FALSE(s.marking);
  EXPECT_EQ(rect(s.region), "2,2 8x6");
  EXPECT_FALSE(s.region_choices);
  // p steps through the region's presets while it is in use.
  tune_choices region = make_choices(ramp(), {50, 60}, {5, 1});
  region.presets = {{50, 60}, {51, 59}};
  region.first_preset = 1;
  s.region_choices = region;
  s.next_preset = 1;
  s = react(s, key(tune_action::preset), whole, std::nullopt).state;
  EXPECT_EQ(s.bounds.low, 51);
  s = react(s, key(tune_action::preset), whole, std::nullopt).state;
  EXPECT_EQ(s.bounds.low, 50);
  // a: the whole image's suggested bounds, the region gone.
  s = react(s, key(tune_action::suggested), whole, std::nullopt).state;
  EXPECT_EQ(s.bounds.low, 10);
  EXPECT_EQ(s.bounds.high, 189);
  EXPECT_EQ(rect(s.region), "-");
  EXPECT_FALSE(s.region_choices);
  // Zoomed, a drag pans and marks nothing.
  s.zoomed = true;
  s.centre = picture_point{20, 20};
  s = react(s, key(tune_action::press, 4, 3), whole, std::nullopt, on(8, 6, {8, 6, 1, 1})).state;
  s = react(s, key(tune_action::release, 1, 1), whole, std::nullopt, on(5, 3, {5, 3, 1, 1})).state;
  EXPECT_EQ(rect(s.region), "-");
  // While the help shows, a move neither closes it nor loses the cell.
  s = react(s, key(tune_action::help), whole, std::nullopt).state;
  s = react(s, key(tune_action::hover, 5, 5), whole, std::nullopt, on(1, 1, {1, 1, 1, 1})).state;
  EXPECT_TRUE(s.shown.help);
  EXPECT_EQ(cell(s.over), "5,5");
  // In half blocks alike: the cell noted, [ from its levels, a drag's
  // region.
  tune_state b;
  b.bounds = {10, 189};
  b = react(b, key(tune_action::hover, 4, 3), whole, std::nullopt, on(8, 6, {8, 6, 2, 2})).state;
  EXPECT_EQ(cell(b.over), "4,3");
  b = react(b, key(tune_action::low_here), whole, std::nullopt,
            on(8, 6, {8, 6, 2, 2}, level_range{40, 70}))
          .state;
  EXPECT_EQ(b.bounds.low, 40);
  b = react(b, key(tune_action::press, 4, 3), whole, std::nullopt, on(8, 6, {8, 6, 2, 2})).state;
  b = react(b, key(tune_action::release, 1, 1), whole, std::nullopt, on(2, 2, {2, 2, 2, 2})).state;
  EXPECT_EQ(rect(b.region), "2,2 8x6");
}

TEST(React, MovesSwapsAndReturnsWithinTheLimits) {
  constexpr auto none = tune_action::none;
  constexpr auto low = tune_action::move_low;
  constexpr auto high = tune_action::move_high;
  constexpr auto leave = tune_action::leave;
  constexpr auto accept = tune_action::accept;
  tune_choices choices;
  choices.suggested = {108, 130};
  const struct {
    tune_key key;
    stretch_bounds from, to;
  } rows[] = {
      {{low, 1}, {108, 130}, {109, 130}},
      {{high, -10}, {108, 130}, {108, 120}},
      {{low, 10}, {125, 130}, {135, 130}},  // past the high bound: inverted
      {{low, -10}, {-250, 130}, {-255, 130}},
      {{high, 10}, {0, 505}, {0, 510}},
      {{high, 1}, {0, 2147483647}, {0, 510}},  // a --stretch bound far out comes in
      {{tune_action::swap, 0}, {108, 130}, {130, 108}},
      {{tune_action::suggested, 0}, {1, 2}, {108, 130}},
      {{accept, 0}, {1, 2}, {1, 2}},
      {{leave, 0}, {1, 2}, {1, 2}},
      {{none, 0}, {1, 1}, {1, 1}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.from.low) + " " + std::to_string(r.from.high));
    tune_state state;
    state.bounds = r.from;
    const stretch_bounds to = react(state, r.key, choices, std::nullopt).state.bounds;
    EXPECT_EQ(to.low, r.to.low);
    EXPECT_EQ(to.high, r.to.high);
  }
}

}  // namespace
}  // namespace rawstretch
