// SPDX-License-Identifier: MIT
#include "held_image.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "failure.h"
#include "quote.h"

namespace rawstretch {

// Keeps a grey image for showing, either as levels in memory or as a place in an input file from
// which rows are read again. The builder takes the bytes in pieces, and its splitter turns them
// into lines that are counted and, while they fit the budget, held. finish() then makes the image
// of either kind, and rows::row() serves both alike. An image of the second kind points to its
// file, which must outlive it.
held_image::held_image(grey_picture picture)
    : width_(picture.width), height_(picture.height), picture_(std::move(picture)) {}

held_image::held_image(input_file& file, std::uint64_t start, std::size_t line_length,
                       std::size_t lines, std::size_t block)
    : width_(line_length), height_(lines), file_(&file), start_(start), block_(block) {}

held_image::rows::rows(const held_image& image) : image_(image) {}

// Needs y below the height. For a file, the pointer holds until a call that loads other rows into
// the same buffer.
const std::uint8_t* held_image::rows::row(std::size_t y) {
  const std::size_t width = image_.width_;
  if (image_.in_memory()) return image_.picture_.levels.data() + y * width;
  if (y < first_ || y >= first_ + count_) {
    // The rows from y on that a block holds, one at least.
    const std::size_t many =
        std::min(std::max<std::size_t>(image_.block_ / width, 1), image_.height_ - y);
    // With a block of 4096 and a width of 1000, four rows are read at once, fewer at the end of
    // the image.
    const std::size_t size = many * width;
    if (size > buffer_size_) {
      buffer_.reset();
      buffer_ = allocate_io_buffer(size);
      buffer_size_ = buffer_ ? size : 0;
      if (!buffer_) {
        throw io_failure("cannot hold the rows of input file " + quoted(image_.file_->name()),
                         ENOMEM);
      }
    }
    std::size_t got = 0;
    // A read may return less than asked for; 0 means the file ends before the rows counted
    // earlier.
    while (got < size) {
      const std::size_t n =
          image_.file_->read_at(image_.start_ + static_cast<std::uint64_t>(y) * width + got,
                                buffer_.get() + got, size - got);
      if (n == 0) {
        throw failure(exit_io_error, "input file " + quoted(image_.file_->name()),
                      "changed size while it was shown");
      }
      got += n;
    }
    first_ = y;
    count_ = many;
  }
  return buffer_.get() + (y - first_) * width;
}

held_image_builder::held_image_builder(std::uint64_t line_length, std::uint64_t expected_lines,
                                       std::uint64_t most_lines, input_file* file,
                                       std::size_t budget)
    : line_length_(line_length),
      most_lines_(most_lines),
      file_(file),
      budget_(budget),
      splitter_(line_length) {
  if (file_ != nullptr) start_ = file_->position();
  // A file too large to hold is read again: nothing held.
  if ((file_ != nullptr && expected_lines > 0 && line_length > budget / expected_lines) ||
      line_length > held_longest_line) {
    holding_ = false;
  }
}

void held_image_builder::add(const std::uint8_t* data, std::size_t size) {
  splitter_.add(data, size, *this);
}

void held_image_builder::whole_lines(const std::uint8_t* data, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, data += line_length_) {
    line_part(data, static_cast<std::size_t>(line_length_), 0);
    line_end();
  }
}

void held_image_builder::line_part(const std::uint8_t* data, std::size_t size, std::uint64_t at) {
  if (lines_ >= most_lines_) return;
  // Checked at a line's start for the whole line, so its later parts need no check. Dividing
  // avoids an overflow: with a budget of 2500 and lines of 1000, the third fails as 1000 > 833.
  if (holding_ && at == 0 && line_length_ > budget_ / (lines_ + 1)) {
    // The next line does not fit: read again from the file, where there
    // is one, else nothing more held.
    holding_ = false;
    held_ = {};
  }
  if (holding_) {
    grow(size);
    held_.insert(held_.end(), data, data + size);
  }
}

void held_image_builder::line_end() {
  // Counted even when not held, since finish() needs the height to read from the file.
  if (lines_ < most_lines_) ++lines_;
}

void held_image_builder::grow(std::size_t n) {
  if (held_.size() + n <= held_.capacity()) return;
  // Twice as much each time, but never past what the budget holds.
  const std::uint64_t limit = budget_ / line_length_ * line_length_;
  held_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
      limit, std::max<std::uint64_t>(2 * held_.capacity(), held_.size() + n))));
}

std::optional<held_image> held_image_builder::finish() {
  if (line_length_ > held_longest_line) return std::nullopt;
  const auto width = static_cast<std::size_t>(line_length_);
  const auto lines = static_cast<std::size_t>(lines_);
  if (!holding_) {
    if (file_ == nullptr) return std::nullopt;
    return held_image(*file_, start_, width, lines);
  }
  grey_picture picture;
  held_.resize(lines * width);  // no unfinished line
  // An image without lines has no width either.
  picture.width = lines > 0 ? width : 0;
  picture.height = lines;
  picture.levels = std::move(held_);
  held_ = {};
  return held_image(std::move(picture));
}

}  // namespace rawstretch
