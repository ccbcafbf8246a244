// SPDX-License-Identifier: MIT
// The image's pixels for the terminal's own graphics, kept from the one
// pass so that every picture made from them is exact (the mean of the
// stretched pixels, not the stretch of a mean): held whole in memory where
// they fit in a budget; beyond it, read again from the file for each
// picture, a few rows at a time. An input that cannot be read again (a
// pipe) and does not fit gives no held image.
#ifndef RAWSTRETCH_HELD_IMAGE_H
#define RAWSTRETCH_HELD_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "line_reader.h"
#include "line_splitter.h"
#include "picture.h"
#include "raw_files.h"

namespace rawstretch {

// The most bytes the held pixels take: 32 MiB, an image of 4096 x 8192
// held whole.
constexpr std::size_t held_image_budget = std::size_t{32} << 20;

// The bytes read at a time when the pixels are read again (whole rows, one
// at least).
constexpr std::size_t held_rows_block = std::size_t{1} << 20;

// The longest line held or read again: fitting a picture takes some 20 bytes
// for each pixel of a line (its sums down a screen row, the row mapped and
// marked), 20 MiB at most with this.
constexpr std::uint64_t held_longest_line = std::uint64_t{1} << 20;

class held_image {
 public:
  held_image() = default;
  // The pixels held whole, no overlay.
  explicit held_image(grey_picture picture);
  // `lines` lines of `line_length` pixels read again from `start` bytes
  // into `file` (a regular file, which outlives this) for each picture,
  // `block` bytes at a time (whole rows, one at least).
  held_image(input_file& file, std::uint64_t start, std::size_t line_length, std::size_t lines,
             std::size_t block = held_rows_block);

  std::size_t width() const { return width_; }
  std::size_t height() const { return height_; }
  // Whether the pixels are in memory (else read from the file).
  bool in_memory() const { return file_ == nullptr; }

  // Reads the rows, from any row on. Throws failure where the file cannot
  // be read, or has fewer lines than it had in the pass.
  class rows {
   public:
    explicit rows(const held_image& image);
    // Row y's width() pixels (y < height()), valid until the next call.
    // Rows asked from the top down cost one read a block.
    const std::uint8_t* row(std::size_t y);

   private:
    const held_image& image_;
    // On a page, where the system copies a file's pages fastest.
    io_buffer buffer_;
    std::size_t buffer_size_ = 0;
    std::size_t first_ = 0;  // the first row in the buffer
    std::size_t count_ = 0;  // rows in it
  };

 private:
  std::size_t width_ = 0;
  std::size_t height_ = 0;
  grey_picture picture_;
  input_file* file_ = nullptr;
  std::uint64_t start_ = 0;
  std::size_t block_ = held_rows_block;
};

class held_image_builder final : public line_sink {
 public:
  // line_length > 0. expected_lines: the lines the input holds, where known
  // beforehand (a regular file), else 0. `most_lines`: the most lines that
  // can come (the tools read 10,000 at most). `file`: the input where it
  // can be read again (a regular file, the image from its read position
  // now), else null. Lines are held whole
  // while they fit in `budget`; a file whose expected lines do not is held
  // by nothing but its lines' number from the start, and so is one whose
  // next line would pass the budget. Lines longer than held_longest_line
  // give no held image.
  held_image_builder(std::uint64_t line_length, std::uint64_t expected_lines,
                     std::uint64_t most_lines, input_file* file,
                     std::size_t budget = held_image_budget);

  // Adds the next bytes of the image, split anywhere. A line counts only
  // once all its bytes have come; lines past most_lines are not held.
  // Either this or a splitter of the caller's that feeds the builder as a
  // line_sink, not both.
  void add(const std::uint8_t* data, std::size_t size);

  void whole_lines(const std::uint8_t* data, std::size_t count) override;
  void line_part(const std::uint8_t* data, std::size_t size, std::uint64_t at) override;
  void line_end() override;

  // The image of the full lines added, or nothing where it passed the
  // budget and there is no file to read it again from. Called once, at the
  // end.
  std::optional<held_image> finish();

  // Bytes taken.
  std::size_t memory() const { return held_.capacity(); }

 private:
  void grow(std::size_t n);

  std::uint64_t line_length_;
  std::uint64_t most_lines_;
  input_file* file_;
  std::uint64_t start_ = 0;  // where the image starts in file_
  std::size_t budget_;
  bool holding_ = true;             // the lines held in memory
  std::vector<std::uint8_t> held_;  // with the line being read
  std::uint64_t lines_ = 0;         // full lines added
  line_splitter splitter_;          // for add()
};

}  // namespace rawstretch

#endif
