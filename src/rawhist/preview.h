// SPDX-License-Identifier: MIT
// The image drawn in the terminal: box-filtered (area average) down to a
// width in character cells, two pixel rows to a cell with the upper half
// block, in 24-bit grey, the 256-colour grey ramp, or plain characters.
#ifndef RAWSTRETCH_PREVIEW_H
#define RAWSTRETCH_PREVIEW_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "colour_mode.h"
#include "level_mapping.h"
#include "line_splitter.h"

namespace rawstretch {

// Where the image's pixels go in the picture: line y to pixel row
// y * row_num / row_den (two pixel rows to a cell row), pixel x to the
// column c with column_start[c] <= x < column_start[c + 1].
struct preview_layout {
  std::size_t columns = 1;
  std::uint64_t row_num = 1;
  std::uint64_t row_den = 1;
  std::vector<std::uint64_t> column_start;  // columns + 1 entries, the last line_length
};

// line_length > 0. At most `width` cells wide (no wider than the image),
// keeping the image's aspect ratio, scaled down further if `expected_lines`
// lines would make it taller than `height` cells; 0 means the number is not
// known beforehand (a pipe), and only the width applies. Only where even one
// column would be too tall is the aspect given up.
preview_layout make_preview_layout(std::uint64_t line_length, std::uint64_t expected_lines,
                                   int width, int height);

struct preview_size {
  int width;
  int height;
};

// The most characters and lines the picture takes: `width` and `height`
// where given (not 0), else the terminal's columns and its rows less two
// (one line at least), else, where the size of the terminal is not known
// (0), 80 and 40.
preview_size preview_size_for(int width, int height, int terminal_columns, int terminal_rows);

// Appends one character cell whose upper pixel is grey `up` and lower pixel
// grey `down` (0..255); without `lower` the cell has only its upper pixel.
void append_cell(std::string& text, colour_mode mode, int up, int down, bool lower);

// What a pixel of a cell shows: its grey, or a colour that stands out of
// the grey picture.
enum class cell_paint { grey, blue, red };

// As append_cell in truecolor or grey256 (not ascii), with each pixel
// painted `up_paint` or `down_paint` where that is not grey: blue is
// (0, 95, 255), palette colour 27; red (255, 0, 0), palette colour 196.
void append_painted_cell(std::string& text, colour_mode mode, int up, cell_paint up_paint, int down,
                         cell_paint down_paint, bool lower);

// What ends a row of cells: the colours reset (not in ascii) and a line end.
const char* row_end(colour_mode mode);

// The report's line that names the picture below it, each ending in a line
// end. In characters: "Preview (N characters wide, MODE):", with why it is
// not in the terminal's pixels where something kept it from them
// (`not_in_pixels`, else empty).
std::string preview_heading(int columns, colour_mode mode, const std::string& not_in_pixels);
// In the terminal's pixels: "Preview (W x H pixels, PROTOCOL):".
std::string preview_heading(std::size_t width, std::size_t height, const std::string& protocol);
// Where there is none: "Preview: none (WHY)".
std::string no_preview_heading(const std::string& why);

// Builds the picture in one pass over the image, holding the sums of one row
// of cells and of the line being read, whatever the image's size.
class preview final : public line_sink {
 public:
  // line_length > 0; the picture's size as for make_preview_layout. With
  // `stretch`, the picture shows the levels mapped through it, as
  // rawstretch writes them.
  preview(std::uint64_t line_length, std::uint64_t expected_lines, int width, int height,
          colour_mode mode, const std::optional<stretch_table>& stretch = std::nullopt);

  // Adds the next bytes of the image, split anywhere. Either this or a
  // splitter of the caller's that feeds the preview as a line_sink, not both.
  void add(const std::uint8_t* data, std::size_t size);

  void whole_lines(const std::uint8_t* data, std::size_t count) override;
  void line_part(const std::uint8_t* data, std::size_t size, std::uint64_t at) override;
  void line_end() override;

  // The picture of the full lines added, one text line per row of cells;
  // the bytes of an unfinished last line are left out.
  std::string finish();

  int columns() const { return static_cast<int>(layout_.columns); }
  colour_mode mode() const { return mode_; }

 private:
  void add_to_line(const std::uint8_t* data, std::size_t size, std::uint64_t at);
  void emit_cell_row();

  std::uint64_t line_length_;
  colour_mode mode_;
  preview_layout layout_;
  std::optional<stretch_table> stretch_;
  std::vector<std::uint64_t> line_sums_;     // the line being read, per column
  std::uint64_t lines_ = 0;                  // full lines added
  std::vector<std::uint64_t> cell_sums_[2];  // upper and lower pixel row of the cell row
  std::uint64_t cell_lines_[2] = {0, 0};     // lines added to each
  std::uint64_t cell_row_ = 0;               // the cell row being summed
  std::string picture_;
  line_splitter splitter_;  // for add()
};

}  // namespace rawstretch

#endif
