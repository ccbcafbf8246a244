// SPDX-License-Identifier: MIT
#include "held_image.h"

#include <algorithm>

namespace rawstretch {

namespace {

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

// The bytes of sums for each held column with a factor above 1.
constexpr std::uint64_t sum_bytes = sizeof(std::uint32_t) + sizeof(std::uint64_t);

// What an image of `width` x `lines` held with factor k takes.
std::uint64_t cost(std::uint64_t width, std::uint64_t lines, std::uint64_t k) {
  if (k == 1) return width * lines;
  return ceil_div(width, k) * (ceil_div(lines, k) + sum_bytes);
}

}  // namespace

std::size_t held_image_factor(std::uint64_t line_length, std::uint64_t lines, std::size_t budget) {
  lines = std::max<std::uint64_t>(lines, 1);
  if (line_length == 0 || cost(line_length, lines, 1) <= budget) return 1;
  // Above 1 the cost falls as the factor grows: the least that fits, by
  // halving the range; the largest, the longer side, holds one pixel.
  std::uint64_t lo = 1;  // does not fit
  std::uint64_t hi = std::max<std::uint64_t>({line_length, lines, 2});
  if (cost(line_length, lines, hi) > budget) return static_cast<std::size_t>(hi);
  while (hi - lo > 1) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (mid > 1 && cost(line_length, lines, mid) <= budget) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return static_cast<std::size_t>(hi);
}

held_image_builder::held_image_builder(std::uint64_t line_length, std::uint64_t expected_lines,
                                       std::uint64_t most_lines, std::size_t budget)
    : line_length_(line_length), most_lines_(most_lines), budget_(budget) {
  const std::size_t k =
      expected_lines > 0 ? held_image_factor(line_length, expected_lines, budget)
                         : (line_length <= budget ? 1
                                                  : held_image_factor(line_length, most_lines,
                                                                      budget));
  if (k > 1) {
    start_reduced(k);
  } else {
    width_ = static_cast<std::size_t>(line_length);
    most_rows_ = budget / line_length;
  }
}

void held_image_builder::start_reduced(std::size_t factor) {
  const std::vector<std::uint8_t> whole = std::move(held_);
  const std::uint64_t whole_lines = lines_;
  const std::uint64_t partial = position_;
  held_ = {};
  factor_ = factor;
  width_ = static_cast<std::size_t>(ceil_div(line_length_, factor));
  const std::uint64_t sums = sum_bytes * width_;
  most_rows_ = budget_ > sums ? (budget_ - sums) / width_ : 0;
  line_sums_.assign(width_, 0);
  block_sums_.assign(width_, 0);
  block_lines_ = 0;
  lines_ = 0;
  position_ = 0;
  // What was held whole, reduced as if it came now: exact, from the pixels.
  const auto length = static_cast<std::size_t>(line_length_);
  for (std::uint64_t line = 0; line < whole_lines; ++line) {
    add_to_sums(whole.data() + line * length, length);
    end_line();
  }
  if (partial > 0) add_to_sums(whole.data() + whole_lines * length, static_cast<std::size_t>(partial));
}

void held_image_builder::add(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    if (lines_ >= most_lines_) return;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, line_length_ - position_));
    if (factor_ == 1) {
      if (position_ == 0 && lines_ + 1 > most_rows_) {
        // The next line does not fit whole: from here on reduced, by the
        // factor that holds the most lines that can come.
        start_reduced(std::max<std::size_t>(2, held_image_factor(line_length_, most_lines_, budget_)));
        continue;
      }
      grow(n);
      held_.insert(held_.end(), data, data + n);
      position_ += n;
    } else {
      add_to_sums(data, n);
    }
    data += n;
    size -= n;
    if (position_ == line_length_) end_line();
  }
}

void held_image_builder::grow(std::size_t n) {
  if (held_.size() + n <= held_.capacity()) return;
  // Twice as much each time, but never past what the budget holds.
  const std::uint64_t limit = most_rows_ * width_;
  held_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
      limit, std::max<std::uint64_t>(2 * held_.capacity(), held_.size() + n))));
}

void held_image_builder::add_to_sums(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t k = factor_;
  while (size > 0) {
    const auto column = static_cast<std::size_t>(position_ / k);
    const auto n = static_cast<std::size_t>(
        std::min<std::uint64_t>(size, (column + 1) * k - position_));
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += data[i];
    line_sums_[column] += sum;
    data += n;
    size -= n;
    position_ += n;
  }
}

void held_image_builder::end_line() {
  position_ = 0;
  ++lines_;
  if (factor_ == 1) return;
  for (std::size_t c = 0; c < width_; ++c) {
    block_sums_[c] += line_sums_[c];
    line_sums_[c] = 0;
  }
  if (++block_lines_ == factor_) emit_block_row();
}

void held_image_builder::emit_block_row() {
  if (block_lines_ == 0) return;
  if (held_.size() / width_ < most_rows_) {
    const std::uint64_t k = factor_;
    const std::size_t start = held_.size();
    grow(width_);
    held_.resize(start + width_);
    for (std::size_t c = 0; c < width_; ++c) {
      // The block's pixels: fewer in the last column where the line ends
      // inside it.
      const std::uint64_t columns = std::min<std::uint64_t>(k, line_length_ - c * k);
      const std::uint64_t n = columns * block_lines_;
      held_[start + c] = static_cast<std::uint8_t>((2 * block_sums_[c] + n) / (2 * n));
    }
  }
  std::fill(block_sums_.begin(), block_sums_.end(), 0);
  block_lines_ = 0;
}

held_image held_image_builder::finish() {
  held_image image;
  image.factor = factor_;
  if (factor_ == 1) {
    held_.resize(static_cast<std::size_t>(lines_ * line_length_));  // no unfinished line
  } else {
    emit_block_row();
  }
  image.picture.width = lines_ > 0 ? width_ : 0;
  image.picture.height = width_ > 0 && lines_ > 0 ? held_.size() / width_ : 0;
  image.picture.levels = std::move(held_);
  held_ = {};
  line_sums_ = {};
  block_sums_ = {};
  return image;
}

std::size_t held_image_builder::memory() const {
  return held_.capacity() + line_sums_.capacity() * sizeof(std::uint32_t) +
         block_sums_.capacity() * sizeof(std::uint64_t);
}

}  // namespace rawstretch
