// SPDX-License-Identifier: MIT
// Where the parts of the --tune screen lie: the picture, the histogram
// below or beside it, the status line; and what lies under a cell.
#ifndef RAWSTRETCH_VIEW_LAYOUT_H
#define RAWSTRETCH_VIEW_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <optional>

#include "cell_histograms.h"
#include "console.h"
#include "tune_levels.h"
#include "view_options.h"

namespace rawstretch {

// The most columns and rows drawn: a terminal that reports more is drawn as
// if it had these, so that no size it reports makes the screen's text
// large (the picture itself never outgrows the histograms).
constexpr int max_screen_side = 10000;

// Screens of this many rows or more get the bar chart; smaller ones the
// one-line histogram.
constexpr int tall_histogram_screen = 16;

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

// The half blocks' picture's pixels merged k x k into one shown, with the
// least k that fits `columns` x `rows` cells (at least 1 each): the aspect
// ratio is kept, and the full-size picture drawn where it fits.
std::size_t merge_factor(const cell_histograms& cells, std::size_t columns, std::size_t rows);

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

}  // namespace rawstretch

#endif
