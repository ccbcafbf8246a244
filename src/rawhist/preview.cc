// SPDX-License-Identifier: MIT
#include "preview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "rawhist_report.h"

namespace rawstretch {

namespace {

// Shrinks a grey image that arrives in pieces to rows of character cells, two pixel rows to a
// cell, and builds them up as text. make_preview_layout() fixes the columns and the line-to-row
// scale beforehand. add() passes bytes to splitter_ with this object as the receiver; they are
// summed by column into line_sums_, and line_end() folds each finished line into the upper or
// lower half of the open cell row. emit_cell_row() turns those sums into averages and writes them.
// finish() comes last, since the final cell row is still open until then.
std::uint64_t sum_of(const std::uint8_t* data, std::size_t size) {
  // 32-bit partial sums, which the compiler keeps in vector registers; a
  // block of 2^20 bytes cannot overflow one.
  std::uint64_t total = 0;
  while (size > 0) {
    const std::size_t n = std::min<std::size_t>(size, std::size_t{1} << 20);
    std::uint32_t partial = 0;
    for (std::size_t i = 0; i < n; ++i) partial += data[i];
    total += partial;
    data += n;
    size -= n;
  }
  return total;
}

// The sum of the bytes mapped through `table`.
std::uint64_t mapped_sum_of(const std::uint8_t* data, std::size_t size,
                            const stretch_table& table) {
  // Mapped in pieces through a stack buffer, so the caller's bytes stay unchanged and a run of any
  // length needs no allocation.
  std::uint8_t mapped[4096];
  std::uint64_t total = 0;
  while (size > 0) {
    const std::size_t n = std::min(size, sizeof mapped);
    map_line(data, mapped, n, table);
    total += sum_of(mapped, n);
    data += n;
    size -= n;
  }
  return total;
}

// The colour of the 256-colour palette nearest to grey level g: black (16),
// the 24-step ramp 232..255 (levels 8, 18, ..., 238) or white (231).
int palette_grey(int g) {
  // Black is the first candidate, at distance g. Only a strictly smaller distance replaces a
  // candidate, so ties go to the darker colour: 4 is as near to 0 as to 8 and gives 16, while 247
  // is 9 from 238 but 8 from white and gives 231.
  int best = 16;
  int distance = g;
  for (int k = 0; k < 24; ++k) {
    const int d = std::abs(g - (8 + 10 * k));
    if (d < distance) {
      best = 232 + k;
      distance = d;
    }
  }
  return 255 - g < distance ? 231 : best;
}

const char upper_half_block[] = "\xe2\x96\x80";  // U+2580, in UTF-8
const char ascii_ramp[] = " .:-=+*#%@";          // dark to light

}  // namespace

// Line y falls in pixel row y * row_num / row_den, kept as a fraction so that no rounding error
// builds up. With 1000 x 500 pixels in 80 x 40 cells, 80 columns give the scale 80/1000, and the
// last line, 499, falls in row 39: 40 pixel rows, 20 cell rows. With 100 x 1000 pixels the height
// decides instead: 80 * 100 / 1000 = 8 columns.
preview_layout make_preview_layout(std::uint64_t line_length, std::uint64_t expected_lines,
                                   int width, int height) {
  preview_layout layout;
  const auto pixel_rows = 2 * static_cast<std::uint64_t>(std::max(height, 1));
  const std::uint64_t lines = std::max<std::uint64_t>(expected_lines, 1);
  std::uint64_t columns =
      std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(width, 1)), line_length);
  // Square pixels make ceil(lines * columns / line_length) pixel rows; no
  // more than the height allows, when the number of lines is known.
  if (expected_lines > 0) columns = std::min(columns, pixel_rows * line_length / lines);
  if (columns >= 1) {
    layout.row_num = columns;
    layout.row_den = line_length;
  } else {
    // So tall an image would get less than one column. It takes one, and the scale comes from the
    // height alone, so the pixels are no longer square but the rows still fit.
    columns = 1;
    layout.row_num = pixel_rows;
    layout.row_den = lines;
  }
  layout.columns = static_cast<std::size_t>(columns);  // no more than the width
  layout.column_start.resize(layout.columns + 1);
  for (std::size_t c = 0; c <= layout.columns; ++c) {
    // Rounded up: 10 pixels in 4 columns start at 0, 3, 5, 8, with 10 as the end. As there are no
    // more columns than pixels, each column has at least one, which emit_cell_row() relies on when
    // it divides by the width.
    layout.column_start[c] = (c * line_length + columns - 1) / columns;
  }
  return layout;
}

// A size of 0 means not given: the terminal's is used, or 80 x 40 where that is unknown too. Two
// terminal rows are kept free, so 24 rows leave 22, but never fewer than one is returned.
preview_size preview_size_for(int width, int height, int terminal_columns, int terminal_rows) {
  return {width != 0 ? width : (terminal_columns > 0 ? terminal_columns : 80),
          height != 0 ? height : (terminal_rows > 0 ? std::max(terminal_rows - 2, 1) : 40)};
}

namespace {

// The colour parameters of each grey, made once: "g;g;g" for 24-bit grey,
// the palette index for 256 colours (a redraw of --tune writes thousands).
struct grey_codes {
  std::string truecolor[256];
  std::string palette[256];
  grey_codes() {
    for (int g = 0; g < 256; ++g) {
      const std::string level = std::to_string(g);
      truecolor[g] = level;
      truecolor[g] += ";";
      truecolor[g] += level;
      truecolor[g] += ";";
      truecolor[g] += level;
      palette[g] = std::to_string(palette_grey(g));
    }
  }
};

const grey_codes& codes() {
  // Built on the first call, and only once even if several threads make it together.
  static const grey_codes made;
  return made;
}

}  // namespace

void append_cell(std::string& text, colour_mode mode, int up, int down, bool lower) {
  const auto upper = static_cast<std::size_t>(up);
  const auto below = static_cast<std::size_t>(down);
  switch (mode) {
    case colour_mode::truecolor:
    case colour_mode::grey256: {
      const bool full = mode == colour_mode::truecolor;
      const std::string(&code)[256] = full ? codes().truecolor : codes().palette;
      text += full ? "\x1b[38;2;" : "\x1b[38;5;";
      text += code[upper];
      if (lower) {
        text += full ? "m\x1b[48;2;" : "m\x1b[48;5;";
        text += code[below];
        text += "m";
      } else {
        // With no lower pixel row the background goes back to the terminal's default, so a colour
        // set by the previous cell does not show there.
        text += "m\x1b[49m";
      }
      text += upper_half_block;
      break;
    }
    case colour_mode::ascii:
      // The rounded mean of both halves picks one of ten characters: 200 and 101 give 151, and 151
      // * 10 / 256 = 5 is '+'. Level 255 gives 9, the last one.
      text += ascii_ramp[(lower ? (up + down + 1) / 2 : up) * 10 / 256];
      break;
  }
}

// There is no ascii form here: every mode but truecolor is written with palette escapes.
void append_painted_cell(std::string& text, colour_mode mode, int up, cell_paint up_paint, int down,
                         cell_paint down_paint, bool lower) {
  const bool full = mode == colour_mode::truecolor;
  // The result refers to strings that last for the whole run, so no cell costs a copy.
  const auto code = [&](int grey, cell_paint paint) -> const std::string& {
    static const std::string blue[2] = {"27", "0;95;255"};
    static const std::string red[2] = {"196", "255;0;0"};
    switch (paint) {
      case cell_paint::blue:
        return blue[full];
      case cell_paint::red:
        return red[full];
      case cell_paint::grey:
        break;
    }
    const auto g = static_cast<std::size_t>(grey);
    return full ? codes().truecolor[g] : codes().palette[g];
  };
  text += full ? "\x1b[38;2;" : "\x1b[38;5;";
  text += code(up, up_paint);
  if (lower) {
    text += full ? "m\x1b[48;2;" : "m\x1b[48;5;";
    text += code(down, down_paint);
    text += "m";
  } else {
    text += "m\x1b[49m";
  }
  text += upper_half_block;
}

// The colours are reset before the newline, so that the last cell's background does not spread
// into the next line.
const char* row_end(colour_mode mode) { return mode == colour_mode::ascii ? "\n" : "\x1b[0m\n"; }

std::string preview_heading(int columns, colour_mode mode, const std::string& not_in_pixels) {
  return "Preview (" + count_of(static_cast<std::uint64_t>(columns), "character") + " wide, " +
         colour_mode_name(mode) +
         (not_in_pixels.empty() ? "" : "; not in pixels: " + not_in_pixels) + "):\n";
}

std::string preview_heading(std::size_t width, std::size_t height, const std::string& protocol) {
  return "Preview (" + std::to_string(width) + " x " + std::to_string(height) + " pixels, " +
         protocol + "):\n";
}

std::string no_preview_heading(const std::string& why) { return "Preview: none (" + why + ")\n"; }

preview::preview(std::uint64_t line_length, std::uint64_t expected_lines, int width, int height,
                 colour_mode mode, const std::optional<stretch_table>& stretch)
    : line_length_(line_length),
      mode_(mode),
      layout_(make_preview_layout(line_length, expected_lines, width, height)),
      stretch_(stretch),
      splitter_(line_length) {
  line_sums_.assign(layout_.columns, 0);
  for (auto& sums : cell_sums_) sums.assign(layout_.columns, 0);
}

void preview::add(const std::uint8_t* data, std::size_t size) { splitter_.add(data, size, *this); }

void preview::whole_lines(const std::uint8_t* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, data += line_length_) {
    add_to_line(data, static_cast<std::size_t>(line_length_), 0);
    line_end();
  }
}

void preview::line_part(const std::uint8_t* data, std::size_t size, std::uint64_t at) {
  add_to_line(data, size, at);
}

void preview::add_to_line(const std::uint8_t* data, std::size_t size, std::uint64_t at) {
  // The column of the first byte: the last whose start is not after it.
  auto c = static_cast<std::size_t>(
      std::upper_bound(layout_.column_start.begin(), layout_.column_start.end(), at) -
      layout_.column_start.begin() - 1);
  // Each turn takes the bytes up to the next column's start. With starts 0, 3, 5, 8, 10, five
  // bytes at 4 split into 1, 3 and 1 for columns 1, 2 and 3. The bytes must not reach past the
  // line's end, where there is no next start.
  while (size > 0) {
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, layout_.column_start[c + 1] - at));
    // Stretched before averaging, since the mean of mapped levels differs from the mapped mean
    // where the table clips.
    line_sums_[c] += stretch_ ? mapped_sum_of(data, n, *stretch_) : sum_of(data, n);
    data += n;
    size -= n;
    at += n;
    ++c;
  }
}

void preview::line_end() {
  const std::uint64_t row = lines_ * layout_.row_num / layout_.row_den;
  if (row / 2 != cell_row_) {
    emit_cell_row();
    cell_row_ = row / 2;
  }
  const std::size_t half = row % 2;
  for (std::size_t c = 0; c < layout_.columns; ++c) {
    cell_sums_[half][c] += line_sums_[c];
    line_sums_[c] = 0;
  }
  ++cell_lines_[half];
  ++lines_;
}

void preview::emit_cell_row() {
  // Nothing gathered, nothing written: an image without a finished line gives no row.
  if (cell_lines_[0] == 0) return;
  const bool lower = cell_lines_[1] > 0;
  for (std::size_t c = 0; c < layout_.columns; ++c) {
    const std::uint64_t width = layout_.column_start[c + 1] - layout_.column_start[c];
    const auto level = [&](std::size_t half) {
      const std::uint64_t count = cell_lines_[half] * width;
      // Adding half the count rounds to the nearest level: 3 pixels summing to 500 give 501 / 3 =
      // 167.
      return static_cast<int>((cell_sums_[half][c] + count / 2) / count);
    };
    // level(1) is asked for only when the lower half has lines, as its count would otherwise be a
    // zero divisor.
    append_cell(picture_, mode_, level(0), lower ? level(1) : 0, lower);
    cell_sums_[0][c] = cell_sums_[1][c] = 0;
  }
  picture_ += row_end(mode_);
  cell_lines_[0] = cell_lines_[1] = 0;
}

std::string preview::finish() {
  // The last cell row may have only its upper half. Bytes of a line that never reached line_end()
  // are still in line_sums_ and are left out.
  emit_cell_row();
  return picture_;
}

}  // namespace rawstretch
