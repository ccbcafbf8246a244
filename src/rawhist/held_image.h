// SPDX-License-Identifier: MIT
// The image's pixels held for the terminal's own graphics, built in the one
// pass over an input of any kind (a file, a pipe), within a memory budget:
// whole where they fit in it, else each block of k x k pixels held as its
// mean level, k the least whole factor that keeps the most lines the tools
// read within the budget.
#ifndef RAWSTRETCH_HELD_IMAGE_H
#define RAWSTRETCH_HELD_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "picture.h"

namespace rawstretch {

// The most bytes the held pixels take, with the sums of the row of blocks
// being made: 32 MiB, an image of 4096 x 8192 held whole.
constexpr std::size_t held_image_budget = std::size_t{32} << 20;

struct held_image {
  // The held pixels, no overlay: ceil(line length / factor) wide, one row
  // for each factor lines (the last row for those that came).
  grey_picture picture;
  // 1: the image's pixels themselves. k > 1: each held pixel the mean level
  // of a block of k x k image pixels (fewer at the right and bottom edges,
  // the mean of those there are), rounded to the nearest, halves up.
  std::size_t factor = 1;
};

// The least factor k (1 and up) with which an image of `line_length` x
// `lines` held as held_image_builder holds it takes no more than `budget`
// bytes: ceil(line_length / k) x ceil(lines / k) levels, and for k > 1
// twelve bytes of sums for each held column; where none does, the factor
// that holds one pixel.
std::size_t held_image_factor(std::uint64_t line_length, std::uint64_t lines, std::size_t budget);

class held_image_builder {
 public:
  // line_length > 0. expected_lines: the lines the input holds, where known
  // beforehand (a regular file), else 0. `most_lines`: the most lines that
  // can come (the tools read 10,000 at most). With the number known, the
  // factor is chosen at once for it; otherwise the lines are held whole while
  // they fit in the budget, and once the next would not, the factor is
  // chosen for most_lines and what was held reduced by it (exactly, from
  // the pixels themselves), the rest reduced as it comes.
  held_image_builder(std::uint64_t line_length, std::uint64_t expected_lines,
                     std::uint64_t most_lines, std::size_t budget = held_image_budget);

  // Adds the next bytes of the image, split anywhere. A line counts only
  // once all its bytes have come; lines past most_lines are not held.
  void add(const std::uint8_t* data, std::size_t size);

  // The pixels of the full lines added. Called once, at the end.
  held_image finish();

  // The factor so far.
  std::size_t factor() const { return factor_; }

  // Bytes taken.
  std::size_t memory() const;

 private:
  void start_reduced(std::size_t factor);
  void grow(std::size_t n);
  void add_to_sums(const std::uint8_t* data, std::size_t size);
  void end_line();
  void emit_block_row();

  std::uint64_t line_length_;
  std::uint64_t most_lines_;
  std::size_t budget_;
  std::size_t factor_ = 1;
  std::size_t width_ = 0;           // held columns: ceil(line_length / factor)
  std::uint64_t most_rows_ = 0;     // the held rows the budget allows
  std::vector<std::uint8_t> held_;  // the held rows; with factor 1 the line being read too
  std::uint64_t lines_ = 0;         // full lines added
  std::uint64_t position_ = 0;      // bytes of the line being read
  // With factor > 1: the sums of the line being read and of the row of
  // blocks being made, for each held column, and the lines in that row.
  std::vector<std::uint32_t> line_sums_;
  std::vector<std::uint64_t> block_sums_;
  std::size_t block_lines_ = 0;
};

}  // namespace rawstretch

#endif
