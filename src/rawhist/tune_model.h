// SPDX-License-Identifier: MIT
// What rawhist --tune keeps of the image: a 256-level histogram for each
// pixel of the picture (two to a character cell), built in the one pass, so
// that the picture for any bounds is drawn exactly without the file.
#ifndef RAWSTRETCH_TUNE_MODEL_H
#define RAWSTRETCH_TUNE_MODEL_H

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "level_mapping.h"
#include "preview.h"

namespace rawstretch {

class cell_histograms {
 public:
  // line_length > 0; the picture's size as for make_preview_layout (the
  // same pixels as --preview with that width and height).
  cell_histograms(std::uint64_t line_length, std::uint64_t expected_lines, int width, int height);

  // Adds the next bytes of the image, split anywhere. A line is counted only
  // once all its bytes have come, so an unfinished last line is left out.
  void add(const std::uint8_t* data, std::size_t size);

  std::size_t columns() const { return layout_.columns; }
  // Pixel rows holding lines so far (two to a row of character cells).
  std::size_t pixel_rows() const { return pixel_rows_; }
  // Pixels in picture pixel (column, row).
  std::uint64_t pixels(std::size_t column, std::size_t row) const;

  // For every picture pixel, the sum of its levels mapped through `table`,
  // row by row (pixel_rows() x columns() entries).
  void mapped_sums(const stretch_table& table, std::vector<std::uint64_t>& sums) const;

  // Bytes the counters take.
  std::size_t memory() const;

 private:
  template <typename Counter>
  void add_line(std::vector<Counter>& cells, const std::uint8_t* data);
  template <typename Counter>
  void flush_line(std::vector<Counter>& cells);
  void start_row_for(std::uint64_t line);

  std::uint64_t line_length_;
  preview_layout layout_;
  // The narrowest counters that the largest picture pixel cannot overflow.
  std::variant<std::vector<std::uint16_t>, std::vector<std::uint32_t>, std::vector<std::uint64_t>>
      cells_;
  std::size_t pixel_rows_ = 0;
  std::vector<std::uint64_t> row_lines_;  // lines in each pixel row
  std::uint64_t lines_ = 0;               // full lines added
  // A line that arrives in several pieces is counted apart until it is
  // complete; only the counters it touched are moved and cleared.
  std::uint64_t position_ = 0;
  std::vector<std::uint32_t> line_counts_;  // columns x 256
  std::vector<std::uint32_t> touched_;      // indexes into line_counts_
};

}  // namespace rawstretch

#endif
