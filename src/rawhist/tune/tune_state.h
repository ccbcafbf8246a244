// SPDX-License-Identifier: MIT
// What each key and mouse action does in rawhist --tune: to the bounds, to
// what the view shows, and whether the view ends.
#ifndef RAWSTRETCH_TUNE_STATE_H
#define RAWSTRETCH_TUNE_STATE_H

#include <cstddef>
#include <optional>
#include <vector>

#include "histogram.h"
#include "level_mapping.h"
#include "picture_fit.h"
#include "tune_keys.h"
#include "tune_levels.h"
#include "view_options.h"

namespace rawstretch {

// The lowest and highest bound the keys move to.
constexpr int tune_min_bound = -255;
constexpr int tune_max_bound = 510;

// The clip percentages p steps through, at each end.
constexpr exact_percent clip_presets[] = {{5, 1}, {1, 0}, {2, 0}, {5, 0}};

// What the actions go back or step to, fixed for the view.
struct tune_choices {
  stretch_bounds suggested{0, 0};
  std::vector<stretch_bounds> presets;  // the bounds of each of clip_presets
  std::size_t first_preset = 0;         // the one p shows first
};

// The choices for an image of `counts` (not empty) whose suggested bounds
// clip `clip_percent` at each end: p shows first the preset after that
// share (the first of them where none is larger).
tune_choices make_choices(const level_counts& counts, stretch_bounds suggested,
                          exact_percent clip_percent);

enum class bound { none, low, high };

// A drag on the picture shown at actual pixels: where it started, in screen
// pixels, and the centre then.
struct picture_pan {
  std::int64_t x = 0;
  std::int64_t y = 0;
  picture_point centre;
};

// A character cell of the screen, from 0 at the top left.
struct screen_cell {
  int column = 0;
  int row = 0;
};

// A drag on the fitted picture that marks a region: the cell where it
// started and the image pixels under it, and the cell the pointer is on.
struct region_mark {
  screen_cell from;
  picture_rect from_block;
  screen_cell to;
};

struct tune_state {
  stretch_bounds bounds{0, 0};
  view_options shown;
  bound dragged = bound::none;  // the bound a press took, until the release
  std::size_t next_preset = 0;  // the preset p shows next
  // The picture drawn with the terminal's graphics, in which z and the
  // mouse on the picture act; set by the loop.
  bool pixels = false;
  bool zoomed = false;                   // actual pixels around `centre`
  std::optional<picture_point> pressed;  // the held pixel last pressed on the picture
  std::optional<picture_point> centre;   // zoomed: the held pixel at the centre (none: the image's)
  std::optional<picture_pan> panning;    // a drag on the zoomed picture, until the release
  // The cell under the pointer while it is over the picture (the level
  // there shown): from the last mouse report.
  std::optional<screen_cell> over;
  std::optional<region_mark> marking;  // a drag on the fitted picture, until the release
  // The image pixels the suggested bounds and p's presets come from (none:
  // the whole image), and those choices, once the loop has counted them.
  std::optional<picture_rect> region;
  std::optional<tune_choices> region_choices;
};

// The pointer over the picture, for a mouse action: the held pixel under
// it (none where it is off the picture; in half blocks, the top left image
// pixel of the cell) and, in graphics, where it is, in screen pixels from
// the picture's top left.
struct picture_pointer {
  std::optional<picture_point> on;
  std::int64_t x = 0;
  std::int64_t y = 0;
  // The image pixels under the pointer's cell, the cell moved onto the
  // picture's nearest edge where it is off it (empty: no picture shown).
  picture_rect block;
  // Their lowest and highest levels, where the pointer is on the picture
  // (the loop reads them for [ and ] only).
  std::optional<level_range> levels;
};

// The bound a press at a histogram column standing for `levels` takes: the
// nearer in levels (0 where the column holds it); on a tie, the one on the
// column's side where the column lies beyond both, else the low one.
bound nearer_bound(stretch_bounds bounds, level_range levels);

struct tune_outcome {
  tune_state state;
  enum class end { none, accept, leave } ends = end::none;
};

// The state after `key`. For the mouse, `pointer` holds the levels of the
// histogram column under it (for a press, only where it is on the
// histogram; for a move or a release, wherever it is), and nothing where
// there is none. A press sets the nearer bound to the column's first level,
// unless the column holds that bound's level already, and a move with the
// button down moves it likewise until the release. While the help is shown,
// a key or a press only closes it. Moves stay within tune_min_bound and
// tune_max_bound. `a` goes back to the suggested bounds and starts p's
// presets again.
//
// With the picture in the terminal's graphics (state.pixels), `picture`
// says where the pointer is over it: a press on the picture (off the
// histogram) notes the held pixel there; z shows actual pixels around the
// one last noted (the image's centre where none was: centre empty) or the
// whole picture again; while zoomed, a press on the picture starts a drag
// that moves the picture with the pointer (the centre the other way, never
// below 0; the loop keeps it inside the image) until the release.
//
// Wherever the loop gives `picture` (in graphics or in half blocks), any
// mouse report notes in `over` the cell under the pointer where it is on
// the picture (picture->on), and clears it elsewhere. [ sets the low
// bound to the lowest of picture->levels, ] the high one to the highest
// (nothing where the pointer is not on the picture). On the fitted picture
// (always so in half blocks) a press starts a region's mark, which a drag moves and a release to
// another cell ends: the region is then the image pixels the two cells'
// blocks span, its choices left for the loop to count (region_choices
// empty); a release on the cell pressed marks nothing. While a region is in
// use, p steps through its presets; `a` goes back to the whole image.
tune_outcome react(const tune_state& state, const tune_key& key, const tune_choices& choices,
                   std::optional<level_range> pointer,
                   const std::optional<picture_pointer>& picture = std::nullopt);

}  // namespace rawstretch

#endif
