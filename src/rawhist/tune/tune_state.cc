// SPDX-License-Identifier: MIT
#include "tune_state.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace rawstretch {

// Turns one key or mouse action into the next bounds, view flags and drag, and works out
// beforehand the choices that the preset and suggested actions draw on. react copies the state it
// is given, changes the copy and returns it, so a drag lives only in the fields passed from call
// to call. A press picks one kind of drag: a histogram bound, a pan of the zoomed picture, or a
// region mark on the fitted one. Later drags move it and a release ends it.
tune_choices make_choices(const level_counts& counts, stretch_bounds suggested,
                          exact_percent clip_percent) {
  tune_choices choices;
  choices.suggested = suggested;
  for (const exact_percent percent : clip_presets) {
    choices.presets.push_back(
        {level_from_bottom(counts, percent), level_from_top(counts, percent)});
  }
  const std::size_t count = choices.presets.size();
  // This relies on clip_presets rising. A preset equal to the clip is skipped too: for 0.5
  // percent, 0.5 is passed over and 1 stops the loop at index 1.
  while (choices.first_preset < count && !(clip_percent < clip_presets[choices.first_preset])) {
    ++choices.first_preset;
  }
  // With a clip of 5 percent or more the loop runs off the end, and p starts from the first
  // preset.
  if (choices.first_preset == count) choices.first_preset = 0;
  return choices;
}

bound nearer_bound(stretch_bounds bounds, level_range levels) {
  // The distance in levels from a bound to the column's levels.
  const auto distance = [&](std::int32_t b) -> std::int64_t {
    if (b < levels.first) return std::int64_t{levels.first} - b;
    if (b > levels.last) return std::int64_t{b} - levels.last;
    return 0;
  };
  const std::int64_t to_low = distance(bounds.low);
  const std::int64_t to_high = distance(bounds.high);
  if (to_low != to_high) return to_low < to_high ? bound::low : bound::high;
  const bool low_is_larger = bounds.low > bounds.high;
  // Equal bounds tie at any column. With both at 110, a column at 115 takes the high one and a
  // column at 105 the low one, so the pair opens without inverting.
  if (levels.first > std::max(bounds.low, bounds.high)) {
    return low_is_larger ? bound::low : bound::high;
  }
  if (levels.last < std::min(bounds.low, bounds.high)) {
    return low_is_larger ? bound::high : bound::low;
  }
  return bound::low;
}

namespace {

// `bound` moved by `step`, within tune_min_bound..tune_max_bound (in 64
// bits: a starting bound may be any 32-bit number).
std::int32_t moved_by(std::int32_t bound, int step) {
  // Low -250 moved by -10 stops at -255, and 2147483647 moved by 1 comes in to 510.
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::int64_t{bound} + step, tune_min_bound, tune_max_bound));
}

// `bounds` with bound `which` at the first of `levels`, unless it lies
// among them already.
stretch_bounds moved_to(stretch_bounds bounds, bound which, level_range levels) {
  std::int32_t& b = which == bound::low ? bounds.low : bounds.high;
  if (b < levels.first || b > levels.last) b = levels.first;
  return bounds;
}

// The centre after the pointer has moved from where the drag started: the
// picture follows the pointer, so the centre moves the other way.
picture_point panned(const picture_pan& pan, const picture_pointer& now) {
  const auto along = [](std::size_t centre, std::int64_t from, std::int64_t to) {
    // Measured from the drag's start, not the last report, so steps don't add up errors. A centre
    // of 40 with the pointer gone from 100 to 110 gives 30. The sum is signed because an unsigned
    // one would wrap below 0.
    const std::int64_t moved = static_cast<std::int64_t>(centre) - (to - from);
    return static_cast<std::size_t>(std::max<std::int64_t>(moved, 0));
  };
  return {along(pan.centre.x, pan.x, now.x), along(pan.centre.y, pan.y, now.y)};
}

// The smallest rectangle holding both `a` and `b` (neither empty).
picture_rect spanning(const picture_rect& a, const picture_rect& b) {
  // Either block may come first, so a drag can go in any direction: 8,6 2x2 and 2,2 2x2 give 2,2
  // 8x6.
  const std::size_t left = std::min(a.left, b.left);
  const std::size_t top = std::min(a.top, b.top);
  const std::size_t right = std::max(a.left + a.width, b.left + b.width);
  const std::size_t bottom = std::max(a.top + a.height, b.top + b.height);
  return {left, top, right - left, bottom - top};
}

bool same_cell(const screen_cell& a, const screen_cell& b) {
  return a.column == b.column && a.row == b.row;
}

bool is_mouse(tune_action action) {
  return action == tune_action::press || action == tune_action::drag ||
         action == tune_action::release || action == tune_action::hover;
}

}  // namespace

tune_outcome react(const tune_state& state, const tune_key& key, const tune_choices& choices,
                   std::optional<level_range> pointer,
                   const std::optional<picture_pointer>& picture) {
  tune_outcome outcome{state};
  tune_state& s = outcome.state;
  // Done before the help check, so the cell stays current while the help is shown.
  if (is_mouse(key.action)) {
    if (picture && picture->on) {
      s.over = screen_cell{key.column, key.row};
    } else {
      s.over.reset();
    }
  }
  if (s.shown.help) {
    switch (key.action) {
      case tune_action::none:
      case tune_action::suspend:
      case tune_action::drag:
      case tune_action::release:
      case tune_action::hover:
        break;
      default:
        s.shown.help = false;
        break;
    }
    return outcome;
  }
  switch (key.action) {
    case tune_action::accept:
      outcome.ends = tune_outcome::end::accept;
      break;
    case tune_action::leave:
      outcome.ends = tune_outcome::end::leave;
      break;
    case tune_action::suggested:
      s.bounds = choices.suggested;
      s.next_preset = choices.first_preset;
      s.region.reset();
      s.region_choices.reset();
      break;
    case tune_action::preset: {
      const tune_choices& in_use = s.region_choices ? *s.region_choices : choices;
      if (in_use.presets.empty()) break;
      // The index may come from a longer list: 3 left from four presets becomes 1 in a list of
      // two. The empty check has to come first, as a remainder by zero is undefined.
      s.next_preset %= in_use.presets.size();
      s.bounds = in_use.presets[s.next_preset];
      s.next_preset = (s.next_preset + 1) % in_use.presets.size();
      break;
    }
    case tune_action::low_here:
      if (picture && picture->levels) s.bounds.low = picture->levels->first;
      break;
    case tune_action::high_here:
      if (picture && picture->levels) s.bounds.high = picture->levels->last;
      break;
    case tune_action::clipping:
      s.shown.clipping = !s.shown.clipping;
      break;
    case tune_action::before_after:
      s.shown.before = !s.shown.before;
      break;
    case tune_action::log_counts:
      s.shown.log_counts = !s.shown.log_counts;
      break;
    case tune_action::help:
      s.shown.help = true;
      // Drags end here because a release that arrives while the help is shown returns early and
      // would leave them held.
      s.dragged = bound::none;
      s.panning.reset();
      s.marking.reset();
      break;
    case tune_action::zoom:
      if (!s.pixels) break;
      s.zoomed = !s.zoomed;
      // Zooming in again therefore returns to the pixel last pressed, not to where a pan had left
      // the centre.
      s.centre = s.pressed;
      s.panning.reset();
      s.marking.reset();
      break;
    case tune_action::press:
      if (pointer) {
        s.dragged = nearer_bound(s.bounds, *pointer);
        s.bounds = moved_to(s.bounds, s.dragged, *pointer);
      } else if (picture && picture->on) {
        if (s.pixels) s.pressed = picture->on;  // for z, which needs them
        // A pan needs a centre to start from, so none starts while the centre is still empty.
        if (s.zoomed && s.centre) {
          s.panning = picture_pan{picture->x, picture->y, *s.centre};
        } else if (!s.zoomed) {
          const screen_cell cell{key.column, key.row};
          s.marking = region_mark{cell, picture->block, cell};
        }
      }
      break;
    case tune_action::drag:
    case tune_action::release:
      if (s.dragged != bound::none && pointer) s.bounds = moved_to(s.bounds, s.dragged, *pointer);
      if (s.panning && picture) s.centre = panned(*s.panning, *picture);
      // A release updates the cell too, so the comparison below uses where the button came up,
      // even with no drag report before it.
      if (s.marking && picture) s.marking->to = screen_cell{key.column, key.row};
      if (key.action == tune_action::release) {
        // A block of width 0 covers no pixels, and spanning needs two that are not empty.
        if (s.marking && picture && !same_cell(s.marking->from, s.marking->to) &&
            picture->block.width > 0 && s.marking->from_block.width > 0) {
          s.region = spanning(s.marking->from_block, picture->block);
          // Choices counted for an earlier region don't fit the new one; until they are counted
          // again, p uses the whole image's.
          s.region_choices.reset();
        }
        s.dragged = bound::none;
        s.panning.reset();
        s.marking.reset();
      }
      break;
    case tune_action::move_low:
      s.bounds.low = moved_by(s.bounds.low, key.step);
      break;
    case tune_action::move_high:
      s.bounds.high = moved_by(s.bounds.high, key.step);
      break;
    case tune_action::swap:
      std::swap(s.bounds.low, s.bounds.high);
      break;
    case tune_action::none:
    case tune_action::other:
    case tune_action::suspend:
    case tune_action::hover:
      break;
  }
  return outcome;
}

}  // namespace rawstretch
