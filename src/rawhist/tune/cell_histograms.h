// SPDX-License-Identifier: MIT
// What rawhist --tune keeps of the image: a 256-level histogram for each
// pixel of the picture (two to a character cell), built in the one pass, so
// that the picture for any bounds is drawn exactly without the file.
#ifndef RAWSTRETCH_CELL_HISTOGRAMS_H
#define RAWSTRETCH_CELL_HISTOGRAMS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "level_mapping.h"
#include "line_splitter.h"
#include "preview.h"

namespace rawstretch {

// The most pixels a picture has, whatever size the terminal reports: as
// many as a screen of 256 x 128 character cells shows. Their histograms take
// at most 32 MiB with 16-bit counters.
constexpr std::size_t max_picture_pixels = std::size_t{1} << 16;

class cell_histograms final : public line_sink {
 public:
  // line_length > 0; the picture's size as for make_preview_layout (the
  // same pixels as --preview with that width and height), once the width
  // and height are scaled down together, where need be, to keep within
  // max_picture_pixels.
  cell_histograms(std::uint64_t line_length, std::uint64_t expected_lines, int width, int height);

  // Adds the next bytes of the image, split anywhere. A line is counted only
  // once all its bytes have come, so an unfinished last line is left out.
  // Histograms that cell_histograms_builder made from finer rows take no
  // more lines.
  void add(const std::uint8_t* data, std::size_t size);

  // The same, for a splitter of the caller's that feeds these histograms
  // (not add() as well); the counts then hold every line that has come only
  // after settle().
  void whole_lines(const std::uint8_t* data, std::size_t count) override;
  void line_part(const std::uint8_t* data, std::size_t size, std::uint64_t at) override;
  void line_end() override;
  // Brings the lines taken by whole_lines into the counters, which hold
  // them a while apart (see wide_row_).
  void settle();

  std::size_t columns() const { return layout_.columns; }
  // Pixel rows holding lines so far (two to a row of character cells).
  std::size_t pixel_rows() const { return pixel_rows_; }
  // Pixels in picture pixel (column, row).
  std::uint64_t pixels(std::size_t column, std::size_t row) const;
  // Full lines added.
  std::uint64_t lines() const { return lines_; }

  // The bytes of every line that picture column `column` holds: from
  // column_start(column) up to column_start(column + 1) (column <=
  // columns()).
  std::uint64_t column_start(std::size_t column) const { return layout_.column_start[column]; }
  // The lines picture row `row` (< pixel_rows()) holds: the next ones after
  // those of the rows above it.
  std::uint64_t row_lines(std::size_t row) const { return row_lines_[row]; }
  // Adds the levels of picture pixel (column, row) to `counts`, each
  // level's count at its index.
  void add_levels(std::size_t column, std::size_t row,
                  std::array<std::uint64_t, 256>& counts) const;

  // For every picture pixel, the sum of its levels mapped through `table`,
  // row by row (pixel_rows() x columns() entries).
  void mapped_sums(const stretch_table& table, std::vector<std::uint64_t>& sums) const;

  // For every picture pixel, how many of its pixels have a level from
  // `first` to `last` (none where first > last; levels beyond 0..255 are
  // none), row by row as for mapped_sums.
  void counts_between(int first, int last, std::vector<std::uint64_t>& counts) const;

  // For every level, how many pixels of the full lines added have it: the
  // image's histogram, so that the pass need not count the levels twice.
  std::array<std::uint64_t, 256> level_totals() const;

  // Bytes the counters take.
  std::size_t memory() const;

 private:
  friend class cell_histograms_builder;

  // Empty histograms laid out as `layout`, without counters yet. With a
  // `row_budget` (0: none; layout.row_num 1), whenever a line would pass it,
  // neighbouring rows are merged in pairs.
  cell_histograms(std::uint64_t line_length, preview_layout layout, std::size_t row_budget);

  // Picks counters that `most` pixels in one picture pixel cannot overflow
  // (0: more than 64 bits count), with room for `rows` pixel rows.
  void choose_counters(std::uint64_t most, std::size_t rows);

  // `fine` with its columns and rows shared out to the `rows` rows of
  // `picture` and its columns (no more than it has of either), each to the
  // picture pixel that holds its middle; `fine` may give up its counters.
  static cell_histograms regrouped(cell_histograms&& fine, const preview_layout& picture,
                                   std::size_t rows);

  template <typename Counter>
  void add_line(std::vector<Counter>& cells, const std::uint8_t* data);
  // Adds the 32-bit counts of whole lines into their row, and clears them.
  void fold_wide_row();
  template <typename Counter>
  void flush_line(std::vector<Counter>& cells);
  void start_row_for(std::uint64_t line);
  void merge_row_pairs();

  std::uint64_t line_length_;
  preview_layout layout_;
  // The narrowest counters that the largest picture pixel cannot overflow.
  std::variant<std::vector<std::uint16_t>, std::vector<std::uint32_t>, std::vector<std::uint64_t>>
      cells_;
  std::size_t pixel_rows_ = 0;
  std::size_t row_budget_ = 0;
  std::vector<std::uint64_t> row_lines_;  // lines in each pixel row
  std::uint64_t lines_ = 0;               // full lines added
  // A line that arrives in several pieces is counted apart until it is
  // complete; only the counters it touched are moved and cleared.
  std::vector<std::uint32_t> line_counts_;  // columns x 256
  std::vector<std::uint32_t> touched_;      // indexes into line_counts_
  // Over 16-bit counters, whole lines are counted in 32 bits (a memory
  // increment of 16 bits takes half as long again), where a row has many
  // bytes for each of its counters; folded into the row before the row
  // changes, before a split line is counted, and by settle().
  std::vector<std::uint32_t> wide_row_;
  std::size_t wide_row_index_ = 0;
  bool wide_row_used_ = false;
  line_splitter splitter_;  // for add()
};

// Makes the cell histograms in the one pass over an input of any kind, for
// the picture a file of the lines that come would have. Where their number
// is known beforehand (a regular file), they are counted straight into the
// picture's histograms. Otherwise the bytes are held as they come, up to a
// limit, and once the input ends made into histograms just as for a file of
// those lines. Past the limit they go to histograms of finer rows than the
// picture can need (and, where the lines held already make the picture
// narrower than the screen, of the columns it can have at most), pairs of
// neighbouring rows merged whenever there are more than a budget; once the
// input ends, these are shared out evenly to the picture's pixels. The
// memory follows the screen, not the image.
class cell_histograms_builder final : public line_sink {
 public:
  // line_length > 0; expected_lines 0 where the number of lines is not
  // known; width and height as for cell_histograms. `held_limit`: the most
  // bytes held as they come (by default 256 for each pixel the picture may
  // have, and at least 1 MiB).
  cell_histograms_builder(std::uint64_t line_length, std::uint64_t expected_lines, int width,
                          int height, std::optional<std::size_t> held_limit = std::nullopt);

  // Where the lines were not known beforehand and all come within the
  // bytes held: the picture's width and height for the number that came,
  // as for a file of them (else the constructor's).
  void size_by_lines(std::function<std::pair<int, int>(std::uint64_t lines)> size_for);

  // Adds the next bytes of the image, split anywhere: by this, or by a
  // splitter of the caller's that feeds the builder as a line_sink, not
  // both.
  void add(const std::uint8_t* data, std::size_t size);

  void whole_lines(const std::uint8_t* data, std::size_t count) override;
  void line_part(const std::uint8_t* data, std::size_t size, std::uint64_t at) override;
  void line_end() override;

  // The histograms of the full lines added. Called once, at the end.
  cell_histograms finish();

  // Bytes held and counters.
  std::size_t memory() const;

 private:
  // Whether `size` more bytes are held as they come (else counted).
  bool holds(std::size_t size);
  void start_fine_rows();

  std::uint64_t line_length_;
  int width_;
  int height_;
  std::size_t held_limit_;
  std::vector<std::uint8_t> held_;
  std::function<std::pair<int, int>(std::uint64_t)> size_for_;
  std::optional<cell_histograms> cells_;
  bool fine_ = false;       // cells_ holds the finer rows
  line_splitter splitter_;  // for add()
};

}  // namespace rawstretch

#endif
