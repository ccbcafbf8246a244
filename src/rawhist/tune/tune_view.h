// SPDX-License-Identifier: MIT
// The screen of rawhist --tune, drawn from the cell histograms alone: the
// stretched picture (or the file's, with the clipped pixels painted where
// asked), the histogram of the source levels with the bounds marked (a bar
// chart with the stretch's line over it where the screen has the rows, else
// one line), a status line, and the help over them.
#ifndef RAWSTRETCH_TUNE_VIEW_H
#define RAWSTRETCH_TUNE_VIEW_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cell_histograms.h"
#include "console.h"
#include "histogram.h"
#include "level_mapping.h"
#include "preview.h"

namespace rawstretch {

// The most columns and rows drawn: a terminal that reports more is drawn as
// if it had these, so that no size it reports makes the screen's text
// large (the picture itself never outgrows the histograms).
constexpr int max_screen_side = 10000;

// Screens of this many rows or more get the bar chart; smaller ones the
// one-line histogram.
constexpr int tall_histogram_screen = 16;

// What the layout needs of a picture drawn in the terminal's own
// graphics: the image's size, a cell's in screen pixels (both above 0),
// and the largest picture the terminal takes (sixel's limit).
struct pixel_picture_area {
  std::size_t image_width = 0;
  std::size_t image_height = 0;
  std::size_t cell_width = 1;
  std::size_t cell_height = 1;
  std::size_t most_width = SIZE_MAX;
  std::size_t most_height = SIZE_MAX;
};

// What the view shows besides the bounds.
struct view_options {
  bool clipping = false;    // the pixels the stretch clips painted
  bool before = false;      // the picture as the file holds it, not stretched
  bool log_counts = false;  // the histogram's counts on a logarithmic scale
  bool help = false;        // the keys and mouse actions over the view
  // The picture drawn with the terminal's own graphics: its rows left empty
  // here.
  bool pixels = false;
  // The bar chart drawn with them too: its rows left empty (its marks and
  // levels stay text).
  bool histogram_pixels = false;
  // Where given, the picture's rows and columns are those the picture in
  // pixels takes (see layout_view).
  std::optional<pixel_picture_area> pixel_area;
  // The picture shown at one held pixel to a screen pixel, each held pixel
  // standing for zoom x zoom of the image's (1: actual pixels); 0: fitted.
  std::size_t zoom = 0;
  // Status fields shown after the bounds (the level under the pointer, the
  // region in use), each with the spaces before it.
  std::vector<std::string> notes;
  // Said at the end of the status line where given (why the picture is not
  // in the terminal's pixels), the legend and the last fields making way.
  std::string note;
};

// Levels from `first` to `last`; none where first > last.
struct level_range {
  std::int32_t first;
  std::int32_t last;
};

// The levels the stretch clips at each end: at or beyond the bound, as the
// status line counts them (with an inverted stretch, the low bound and
// above, the high one and below); with equal bounds every level becomes 1,
// the low end's.
struct clipped_levels {
  level_range low;
  level_range high;
};

clipped_levels clipped_by(stretch_bounds bounds);

// The levels the histogram shows, whatever the screen's width: from the
// lowest to the highest of the image's levels, the start bounds and the
// suggested ones, with an eighth of that (3 levels at least) beyond either
// end for a margin, within 0..255. A low-contrast image's few levels then
// fill the width. `counts` not empty.
level_range histogram_levels(const level_counts& counts, stretch_bounds start,
                             stretch_bounds suggested);

// How the histogram lays its levels out on the columns of a screen. Where
// they fit, each level takes the same whole number of columns, and the
// levels shown are widened evenly (within 0..255) to fill the width as far
// as that allows; else each column stands for the levels from
// first + ceil(c * n / width) up to the next column's first, n the number
// of levels. Either way every column has a level: the first it stands for.
class histogram_scale {
 public:
  // `levels` within 0..255, first <= last; width >= 1.
  histogram_scale(level_range levels, std::size_t width);

  // Columns used, from the left: no more than the width.
  std::size_t columns() const { return columns_; }
  // The levels shown.
  level_range levels() const { return {first_, first_ + count_ - 1}; }
  // The column that stands for `level`; levels beyond those shown at the
  // nearer end.
  std::size_t column_of(std::int32_t level) const;
  // The levels that column `column` (< columns()) stands for.
  level_range levels_at(std::size_t column) const;

 private:
  std::int32_t first_;
  std::int32_t count_;
  std::size_t columns_;
  std::size_t per_level_;  // columns to a level; 0 where a column has several levels
};

// The rows (at least 1) that the picture is made for on a screen of `size`:
// what the histogram, its marks, the level scale and the status line leave.
int picture_rows_for(terminal_size size);

// Where the parts of the screen lie. Below: from the top, the picture's
// rows (with any it leaves free under it), the bar chart's rows, then the
// line of marks and the line of levels, and the status line; or, on a
// screen of fewer than tall_histogram_screen rows, the picture's rows, the
// one-line histogram and the status line. A screen of 2 rows has no
// picture, one of 1 row the status line alone. Beside: the picture at the
// left of every row above the status line, the bar chart, the marks and
// the levels right of it, from column histogram_left to the last.
struct view_layout {
  std::size_t columns = 1;
  std::size_t rows = 1;
  std::size_t picture_rows = 0;
  std::size_t bar_rows = 0;  // 0: the one-line histogram, if any
  bool histogram = false;
  bool beside = false;
  // The columns the picture may fill, and those it takes of them.
  std::size_t picture_room = 1;
  std::size_t picture_columns = 0;
  std::size_t histogram_left = 0;  // the histogram's first column
  std::size_t histogram_top = 0;   // its first row: the bar chart's or the one line's
  std::size_t histogram_columns() const { return columns - histogram_left; }
};

// The fewest columns a histogram beside the picture takes, and the column
// left empty between the two.
constexpr std::size_t least_beside_columns = 40;

// The layout of a screen of `size` (each side within 1..max_screen_side)
// for `cells`: below or beside, whichever shows the larger picture (below
// where they are alike, and on a screen of fewer than
// tall_histogram_screen rows or too narrow for least_beside_columns and
// the picture). Below, the bar chart takes a fifth of the rows (3 to 12),
// and as many more, up to twice that, as the picture leaves free; beside,
// every row above the marks' and levels' lines. With `pixels`, the picture
// is the one in pixels that fits its room (fit_into, within the
// terminal's largest picture), and takes the rows and columns it covers:
// the layout depends on the screen's size alone, whatever size the cell
// histograms were made for, so that a new size lays the view out as a
// start at that size would. Without, the half blocks' picture as
// render_view draws it from `cells`.
view_layout layout_view(const cell_histograms& cells, terminal_size size,
                        const std::optional<pixel_picture_area>& pixels = std::nullopt);

// A rectangle of the picture pixels of `cells` (two to a character cell
// in the half blocks' picture): `columns` x `rows` from (column, row).
struct cell_block {
  std::size_t column = 0;
  std::size_t row = 0;
  std::size_t columns = 0;
  std::size_t rows = 0;
};

// The picture pixels that screen cell (column, row) shows in the half
// blocks' picture of `layout` (drawn from the top left by render_view, its
// pixels merged k x k where the room is smaller than the picture): empty
// where the cell is off the picture. With `onto`, a cell off it is moved
// onto its nearest edge first (empty only where there is no picture).
cell_block block_under(const cell_histograms& cells, const view_layout& layout, int column, int row,
                       bool onto = false);

// The size of character cells to make the cell histograms for, for an
// image of `line_length` bytes a line and `expected_lines` lines (0: not
// known) on a screen of `size`: the picture's room in the layout that
// shows it larger (below where the lines are not known: 0).
terminal_size picture_cells_for(terminal_size size, std::uint64_t line_length,
                                std::uint64_t expected_lines);

// The levels of the histogram column at screen cell (column, row) of the
// screen render_view draws (laid out with `pixels` as layout_view): where
// the row is one of the histogram's (the bar chart's, the marks' or the
// levels' line, or the one-line histogram), or with `anywhere` whatever the
// row, a column right of the histogram's standing for its last; nothing
// where there is no histogram. Below a bar chart, a column that a written
// level starts from stands for that level alone, even where it holds
// several.
std::optional<level_range> levels_under_pointer(
    const cell_histograms& cells, level_range levels, terminal_size size, int column, int row,
    bool anywhere, const std::optional<pixel_picture_area>& pixels = std::nullopt);

// The screen for `bounds` on a terminal of `size` (sides clamped to
// 1..max_screen_side), laid out as layout_view says, one text line per
// screen row, each ending in '\n': the picture in `mode`'s cells as
// --preview draws them (the file's levels with options.before; with
// options.clipping, a screen pixel half or more of whose image pixels clip
// at the low bound blue, at the high bound red, 'v' and '^' in ascii); the
// histogram of `counts` over `levels` (a column the mean of its levels'
// counts, linear or with options.log_counts logarithmic), with the
// stretch's line, the bounds' marks and the levels under them; the status
// line, its fields whole or left out where the screen is narrow; the help
// over them with options.help. Plain text no wider than the screen but for
// the colour modes' escapes. With options.pixels the picture's rows are
// empty lines, with options.histogram_pixels the bar chart's.
std::string render_view(const cell_histograms& cells, const level_counts& counts,
                        level_range levels, stretch_bounds bounds, terminal_size size,
                        colour_mode mode, const view_options& options = {});

// The escapes and text that replace what a terminal of `size` shows with
// `screen` (lines as render_view makes them, every character one column
// wide), written over it from the top left without clearing it first. A
// line's rest is erased only where the line is narrower than the screen:
// after a full line the cursor waits on the last column, which an erase
// would blank. Rows below the last line are erased. From `first_row` on:
// the rows above it left as they are (the picture of the terminal's
// graphics there) but for their columns from `first_column` on, where the
// screen has it (those characters of their lines dropped), below the first
// `whole_rows`, which are left whole.
std::string screen_update(const std::string& screen, terminal_size size, std::size_t first_row = 0,
                          std::size_t first_column = SIZE_MAX, std::size_t whole_rows = 0);

}  // namespace rawstretch

#endif
