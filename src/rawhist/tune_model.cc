// SPDX-License-Identifier: MIT
#include "tune_model.h"

#include <algorithm>
#include <limits>

#include "line_reader.h"

namespace rawstretch {

namespace {

constexpr std::size_t levels = 256;

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

}  // namespace

cell_histograms::cell_histograms(std::uint64_t line_length, std::uint64_t expected_lines, int width,
                                 int height)
    : line_length_(line_length),
      layout_(make_preview_layout(line_length, expected_lines, width, height)) {
  // The most pixels one picture pixel can hold: the widest column times the
  // most lines that share a pixel row (never more than are read).
  const std::uint64_t widest = ceil_div(line_length, layout_.columns);
  const std::uint64_t deepest = std::min<std::uint64_t>(ceil_div(layout_.row_den, layout_.row_num),
                                                        static_cast<std::uint64_t>(max_lines));
  const std::uint64_t most =
      widest > std::numeric_limits<std::uint64_t>::max() / deepest ? 0 : widest * deepest;
  // 16-bit counters only up to 32767, so that they multiply as signed
  // 16-bit numbers (several at once in one vector instruction).
  if (most != 0 && most <= std::numeric_limits<std::int16_t>::max()) {
    cells_ = std::vector<std::uint16_t>();
  } else if (most != 0 && most <= std::numeric_limits<std::uint32_t>::max()) {
    cells_ = std::vector<std::uint32_t>();
  } else {
    cells_ = std::vector<std::uint64_t>();
  }
  // Room for the rows the expected lines fill, so that growing the counters
  // never holds two copies of them.
  if (expected_lines > 0) {
    const std::uint64_t lines = std::min<std::uint64_t>(expected_lines, max_lines);
    const auto rows = static_cast<std::size_t>((lines - 1) * layout_.row_num / layout_.row_den + 1);
    std::visit([&](auto& cells) { cells.reserve(rows * layout_.columns * levels); }, cells_);
    row_lines_.reserve(rows);
  }
}

std::uint64_t cell_histograms::pixels(std::size_t column, std::size_t row) const {
  return (layout_.column_start[column + 1] - layout_.column_start[column]) * row_lines_[row];
}

void cell_histograms::start_row_for(std::uint64_t line) {
  const auto row = static_cast<std::size_t>(line * layout_.row_num / layout_.row_den);
  while (pixel_rows_ <= row) {
    std::visit([&](auto& cells) { cells.resize(cells.size() + layout_.columns * levels, 0); },
               cells_);
    row_lines_.push_back(0);
    ++pixel_rows_;
  }
  ++row_lines_[row];
}

template <typename Counter>
void cell_histograms::add_line(std::vector<Counter>& cells, const std::uint8_t* data) {
  start_row_for(lines_);
  Counter* row = cells.data() + (pixel_rows_ - 1) * layout_.columns * levels;
  for (std::size_t c = 0; c < layout_.columns; ++c) {
    Counter* counts = row + c * levels;
    for (std::uint64_t x = layout_.column_start[c]; x < layout_.column_start[c + 1]; ++x) {
      ++counts[data[x]];
    }
  }
  ++lines_;
}

template <typename Counter>
void cell_histograms::flush_line(std::vector<Counter>& cells) {
  start_row_for(lines_);
  Counter* row = cells.data() + (pixel_rows_ - 1) * layout_.columns * levels;
  for (std::uint32_t i : touched_) {
    row[i] = static_cast<Counter>(row[i] + line_counts_[i]);
    line_counts_[i] = 0;
  }
  touched_.clear();
  ++lines_;
  position_ = 0;
}

void cell_histograms::add(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    if (position_ == 0 && size >= line_length_) {
      // A whole line in hand goes straight to its pixel row.
      std::visit([&](auto& cells) { add_line(cells, data); }, cells_);
      data += line_length_;
      size -= static_cast<std::size_t>(line_length_);
      continue;
    }
    if (line_counts_.empty()) line_counts_.assign(layout_.columns * levels, 0);
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, line_length_ - position_));
    auto c = static_cast<std::size_t>(
        std::upper_bound(layout_.column_start.begin(), layout_.column_start.end(), position_) -
        layout_.column_start.begin() - 1);
    for (std::size_t j = 0; j < n; ++position_, ++j) {
      if (position_ == layout_.column_start[c + 1]) ++c;
      const auto index = static_cast<std::uint32_t>(c * levels + data[j]);
      if (line_counts_[index]++ == 0) touched_.push_back(index);
    }
    data += n;
    size -= n;
    if (position_ == line_length_) std::visit([&](auto& cells) { flush_line(cells); }, cells_);
  }
}

namespace {

// The sum of counts[v] * out[v] over the 256 levels.
std::uint64_t mapped_sum(const std::uint16_t* counts, const std::int16_t* out) {
  // Counts below 2^15 times levels below 2^8, 256 of them, stay below 2^31:
  // 16-bit products summed in 32 bits, which vector units do eight or more
  // at a time.
  std::int32_t sum = 0;
  for (std::size_t v = 0; v < levels; ++v) {
    sum += static_cast<std::int16_t>(counts[v]) * static_cast<std::int32_t>(out[v]);
  }
  return static_cast<std::uint64_t>(sum);
}

template <typename Counter>
std::uint64_t mapped_sum(const Counter* counts, const std::int16_t* out) {
  std::uint64_t sum = 0;
  for (std::size_t v = 0; v < levels; ++v) {
    sum += static_cast<std::uint64_t>(counts[v]) * static_cast<std::uint64_t>(out[v]);
  }
  return sum;
}

}  // namespace

void cell_histograms::mapped_sums(const stretch_table& table,
                                  std::vector<std::uint64_t>& sums) const {
  sums.resize(pixel_rows_ * layout_.columns);
  std::int16_t out[levels];
  for (std::size_t v = 0; v < levels; ++v) out[v] = table.out[v];
  std::visit(
      [&](const auto& cells) {
        for (std::size_t p = 0; p < sums.size(); ++p)
          sums[p] = mapped_sum(cells.data() + p * levels, out);
      },
      cells_);
}

std::size_t cell_histograms::memory() const {
  const std::size_t cells = std::visit(
      [](const auto& c) {
        return c.capacity() * sizeof(typename std::decay_t<decltype(c)>::value_type);
      },
      cells_);
  return cells + line_counts_.capacity() * sizeof(std::uint32_t) +
         touched_.capacity() * sizeof(std::uint32_t) +
         row_lines_.capacity() * sizeof(std::uint64_t);
}

}  // namespace rawstretch
