// SPDX-License-Identifier: MIT
#include "cell_histograms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "line_reader.h"

namespace rawstretch {

namespace {

constexpr std::size_t levels = 256;

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

struct area {
  int width;
  int height;
};

// `width` and `height` (at least 1 each) scaled down together, where need
// be, so that a picture of width x 2 height pixels keeps within
// max_picture_pixels.
area capped_area(int width, int height) {
  const auto w = static_cast<std::uint64_t>(std::max(width, 1));
  const auto h = static_cast<std::uint64_t>(std::max(height, 1));
  if (w * 2 * h <= max_picture_pixels) return {static_cast<int>(w), static_cast<int>(h)};
  const double scale =
      std::sqrt(static_cast<double>(max_picture_pixels) / static_cast<double>(w * 2 * h));
  const std::uint64_t bounded_h =
      std::max<std::uint64_t>(1, static_cast<std::uint64_t>(static_cast<double>(h) * scale));
  const std::uint64_t bounded_w =
      std::clamp<std::uint64_t>(static_cast<std::uint64_t>(static_cast<double>(w) * scale), 1,
                                max_picture_pixels / (2 * bounded_h));
  return {static_cast<int>(bounded_w), static_cast<int>(bounded_h)};
}

// The most pixels that share a picture pixel of `layout`: the widest column
// times the most lines that share a pixel row (never more than are read);
// 0 where that passes 64 bits.
std::uint64_t most_in_a_pixel(std::uint64_t line_length, const preview_layout& layout) {
  const std::uint64_t widest = ceil_div(line_length, layout.columns);
  const std::uint64_t deepest = std::min<std::uint64_t>(ceil_div(layout.row_den, layout.row_num),
                                                        static_cast<std::uint64_t>(max_lines));
  return widest > std::numeric_limits<std::uint64_t>::max() / deepest ? 0 : widest * deepest;
}

// Pixel rows that `lines` lines fill in `layout`.
std::size_t rows_for(std::uint64_t lines, const preview_layout& layout) {
  return lines == 0 ? 0
                    : static_cast<std::size_t>((lines - 1) * layout.row_num / layout.row_den + 1);
}

}  // namespace

cell_histograms::cell_histograms(std::uint64_t line_length, std::uint64_t expected_lines, int width,
                                 int height)
    : cell_histograms(
          line_length,
          make_preview_layout(line_length, expected_lines, capped_area(width, height).width,
                              capped_area(width, height).height),
          0) {
  choose_counters(most_in_a_pixel(line_length, layout_),
                  rows_for(std::min<std::uint64_t>(expected_lines, max_lines), layout_));
}

cell_histograms::cell_histograms(std::uint64_t line_length, preview_layout layout,
                                 std::size_t row_budget)
    : line_length_(line_length),
      layout_(std::move(layout)),
      row_budget_(row_budget),
      splitter_(line_length) {}

void cell_histograms::choose_counters(std::uint64_t most, std::size_t rows) {
  // 16-bit counters only up to 32767, so that they multiply as signed
  // 16-bit numbers (several at once in one vector instruction).
  if (most != 0 && most <= std::numeric_limits<std::int16_t>::max()) {
    cells_ = std::vector<std::uint16_t>();
  } else if (most != 0 && most <= std::numeric_limits<std::uint32_t>::max()) {
    cells_ = std::vector<std::uint32_t>();
  } else {
    cells_ = std::vector<std::uint64_t>();
  }
  // Room for the rows expected, so that growing the counters never holds two
  // copies of them.
  std::visit([&](auto& cells) { cells.reserve(rows * layout_.columns * levels); }, cells_);
  row_lines_.reserve(rows);
}

std::uint64_t cell_histograms::pixels(std::size_t column, std::size_t row) const {
  return (layout_.column_start[column + 1] - layout_.column_start[column]) * row_lines_[row];
}

void cell_histograms::add_levels(std::size_t column, std::size_t row,
                                 std::array<std::uint64_t, levels>& counts) const {
  std::visit(
      [&](const auto& cells) {
        const auto* c = cells.data() + (row * layout_.columns + column) * levels;
        for (std::size_t v = 0; v < levels; ++v) counts[v] += c[v];
      },
      cells_);
}

void cell_histograms::start_row_for(std::uint64_t line) {
  auto row = static_cast<std::size_t>(line * layout_.row_num / layout_.row_den);
  while (row_budget_ != 0 && row >= row_budget_) {
    merge_row_pairs();
    row = static_cast<std::size_t>(line * layout_.row_num / layout_.row_den);
  }
  while (pixel_rows_ <= row) {
    std::visit([&](auto& cells) { cells.resize(cells.size() + layout_.columns * levels, 0); },
               cells_);
    row_lines_.push_back(0);
    ++pixel_rows_;
  }
  ++row_lines_[row];
}

void cell_histograms::merge_row_pairs() {
  const std::size_t row_size = layout_.columns * levels;
  const std::size_t merged = (pixel_rows_ + 1) / 2;
  std::visit(
      [&](auto& cells) {
        using Counter = typename std::decay_t<decltype(cells)>::value_type;
        for (std::size_t i = 0; i < merged; ++i) {
          Counter* to = cells.data() + i * row_size;
          const Counter* from = cells.data() + 2 * i * row_size;
          if (i > 0) std::copy(from, from + row_size, to);  // to a row already merged
          if (2 * i + 1 == pixel_rows_) continue;
          const Counter* next = from + row_size;
          for (std::size_t k = 0; k < row_size; ++k) to[k] = static_cast<Counter>(to[k] + next[k]);
        }
        cells.resize(merged * row_size);
      },
      cells_);
  for (std::size_t i = 0; i < merged; ++i) {
    row_lines_[i] = row_lines_[2 * i] + (2 * i + 1 < pixel_rows_ ? row_lines_[2 * i + 1] : 0);
  }
  row_lines_.resize(merged);
  pixel_rows_ = merged;
  layout_.row_den *= 2;
}

namespace {

// Where each of `count` groups of `fine_count` fine columns or rows starts
// (count + 1 entries, the last fine_count): each fine one goes to the group
// `group_of` its middle (a pixel or a line); where that would leave a group
// empty, they are shared out evenly instead.
template <typename GroupOf>
std::vector<std::size_t> group_starts(std::size_t fine_count, std::size_t count, GroupOf group_of) {
  std::vector<std::size_t> starts(count + 1, fine_count);
  std::size_t next = 0;  // the group the next change of group starts
  for (std::size_t f = 0; f < fine_count; ++f) {
    const std::size_t group = std::min<std::size_t>(group_of(f), count - 1);
    if (group == next) {
      starts[next++] = f;
    } else if (group + 1 != next) {
      next = 0;  // a group skipped
      break;
    }
  }
  if (next == count) return starts;
  for (std::size_t i = 0; i < count; ++i) starts[i] = (i * fine_count + count - 1) / count;
  return starts;
}

}  // namespace

cell_histograms cell_histograms::regrouped(cell_histograms&& fine, const preview_layout& picture,
                                           std::size_t rows) {
  const std::size_t fine_columns = fine.layout_.columns;
  const std::size_t fine_rows = fine.pixel_rows_;
  const std::size_t columns = std::clamp<std::size_t>(picture.columns, 1, fine_columns);
  rows = std::clamp<std::size_t>(rows, 1, std::max<std::size_t>(fine_rows, 1));
  const std::vector<std::uint64_t>& fine_start = fine.layout_.column_start;
  const std::vector<std::size_t> column_group =
      group_starts(fine_columns, columns, [&](std::size_t f) {
        const std::uint64_t middle = (fine_start[f] + fine_start[f + 1] - 1) / 2;
        return static_cast<std::size_t>(
            std::upper_bound(picture.column_start.begin(), picture.column_start.end(), middle) -
            picture.column_start.begin() - 1);
      });
  std::vector<std::uint64_t> first_line(fine_rows + 1, 0);
  for (std::size_t f = 0; f < fine_rows; ++f)
    first_line[f + 1] = first_line[f] + fine.row_lines_[f];
  const std::vector<std::size_t> row_group = group_starts(fine_rows, rows, [&](std::size_t f) {
    const std::uint64_t middle = (first_line[f] + first_line[f + 1] - 1) / 2;
    return static_cast<std::size_t>(middle * picture.row_num / picture.row_den);
  });
  preview_layout layout;
  layout.columns = columns;
  layout.row_num = 0;  // no more lines
  layout.column_start.resize(columns + 1);
  std::uint64_t widest = 0;
  for (std::size_t c = 0; c <= columns; ++c) {
    layout.column_start[c] = fine_start[column_group[c]];
    if (c > 0) widest = std::max(widest, layout.column_start[c] - layout.column_start[c - 1]);
  }
  std::vector<std::uint64_t> row_lines(rows, 0);
  for (std::size_t r = 0; r < rows; ++r) {
    row_lines[r] = first_line[row_group[r + 1]] - first_line[row_group[r]];
  }
  const std::uint64_t deepest = *std::max_element(row_lines.begin(), row_lines.end());
  const std::uint64_t most =
      deepest != 0 && widest > std::numeric_limits<std::uint64_t>::max() / deepest
          ? 0
          : std::max<std::uint64_t>(widest * deepest, 1);
  cell_histograms out(fine.line_length_, std::move(layout), 0);
  out.choose_counters(most, 0);
  if (fine_rows == 0) return out;
  out.pixel_rows_ = rows;
  out.row_lines_ = std::move(row_lines);
  out.lines_ = fine.lines_;
  // Each picture pixel sums its fine ones, and is written where no fine one
  // still to be read lies (a group holds at least one fine column and row,
  // so picture pixel (r, c) comes no later than fine pixel (r, c)): with
  // counters of the same width, the fine ones' room serves.
  const auto regroup = [&](const auto& from, auto& to) {
    using Counter = typename std::decay_t<decltype(to)>::value_type;
    std::uint64_t sum[levels];
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t c = 0; c < columns; ++c) {
        std::fill(sum, sum + levels, 0);
        for (std::size_t fr = row_group[r]; fr < row_group[r + 1]; ++fr) {
          for (std::size_t fc = column_group[c]; fc < column_group[c + 1]; ++fc) {
            const auto* counts = from.data() + (fr * fine_columns + fc) * levels;
            for (std::size_t v = 0; v < levels; ++v) sum[v] += counts[v];
          }
        }
        Counter* counts = to.data() + (r * columns + c) * levels;
        for (std::size_t v = 0; v < levels; ++v) counts[v] = static_cast<Counter>(sum[v]);
      }
    }
    to.resize(rows * columns * levels);
  };
  if (out.cells_.index() == fine.cells_.index()) {
    out.cells_ = std::move(fine.cells_);
    std::visit([&](auto& cells) { regroup(cells, cells); }, out.cells_);
  } else {
    std::visit(
        [&](const auto& from, auto& to) {
          to.assign(rows * columns * levels, 0);
          regroup(from, to);
        },
        fine.cells_, out.cells_);
  }
  return out;
}

namespace {

// Counts a line's levels into the histograms of its columns, laid out in a row.
template <typename Counter>
void count_columns(Counter* row, const std::vector<std::uint64_t>& column_start,
                   const std::uint8_t* data) {
  for (std::size_t c = 0; c + 1 < column_start.size(); ++c) {
    Counter* counts = row + c * levels;
    std::uint64_t x = column_start[c];
    const std::uint64_t end = column_start[c + 1];
    // Eight bytes a load, taken apart in registers: fewer loads for the
    // counters' loads and stores to wait behind.
    for (; x + 8 <= end; x += 8) {
      std::uint64_t w;
      std::memcpy(&w, data + x, sizeof w);
      for (int b = 0; b < 8; ++b, w >>= 8) ++counts[w & 0xFF];
    }
    for (; x < end; ++x) ++counts[data[x]];
  }
}

}  // namespace

template <typename Counter>
void cell_histograms::add_line(std::vector<Counter>& cells, const std::uint8_t* data) {
  const std::size_t row_size = layout_.columns * levels;
  // The wide row pays where it takes many bytes for each counter it folds.
  const bool wide = sizeof(Counter) == 2 && layout_.row_num > 0 &&
                    ceil_div(layout_.row_den, layout_.row_num) * line_length_ >= 16 * row_size;
  if (wide_row_used_ &&
      static_cast<std::size_t>(lines_ * layout_.row_num / layout_.row_den) != wide_row_index_) {
    fold_wide_row();  // before start_row_for, which may merge rows
  }
  start_row_for(lines_);
  if (wide) {
    if (wide_row_.size() != row_size) wide_row_.assign(row_size, 0);
    wide_row_index_ = pixel_rows_ - 1;
    wide_row_used_ = true;
    count_columns(wide_row_.data(), layout_.column_start, data);
  } else {
    count_columns(cells.data() + (pixel_rows_ - 1) * row_size, layout_.column_start, data);
  }
  ++lines_;
}

void cell_histograms::fold_wide_row() {
  if (!wide_row_used_) return;
  wide_row_used_ = false;
  const std::size_t row_size = layout_.columns * levels;
  std::visit(
      [&](auto& cells) {
        using Counter = typename std::decay_t<decltype(cells)>::value_type;
        Counter* row = cells.data() + wide_row_index_ * row_size;
        for (std::size_t k = 0; k < row_size; ++k) {
          row[k] = static_cast<Counter>(row[k] + wide_row_[k]);
        }
      },
      cells_);
  std::fill(wide_row_.begin(), wide_row_.end(), 0);
}

template <typename Counter>
void cell_histograms::flush_line(std::vector<Counter>& cells) {
  fold_wide_row();
  start_row_for(lines_);
  Counter* row = cells.data() + (pixel_rows_ - 1) * layout_.columns * levels;
  for (std::uint32_t i : touched_) {
    row[i] = static_cast<Counter>(row[i] + line_counts_[i]);
    line_counts_[i] = 0;
  }
  touched_.clear();
  ++lines_;
}

void cell_histograms::add(const std::uint8_t* data, std::size_t size) {
  splitter_.add(data, size, *this);
  settle();
}

void cell_histograms::whole_lines(const std::uint8_t* data, std::size_t count) {
  // Whole lines in hand go straight to their pixel rows.
  std::visit(
      [&](auto& cells) {
        for (std::size_t i = 0; i < count; ++i, data += line_length_) add_line(cells, data);
      },
      cells_);
}

void cell_histograms::line_part(const std::uint8_t* data, std::size_t size, std::uint64_t at) {
  if (line_counts_.empty()) line_counts_.assign(layout_.columns * levels, 0);
  auto c = static_cast<std::size_t>(
      std::upper_bound(layout_.column_start.begin(), layout_.column_start.end(), at) -
      layout_.column_start.begin() - 1);
  for (std::size_t j = 0; j < size; ++at, ++j) {
    if (at == layout_.column_start[c + 1]) ++c;
    const auto index = static_cast<std::uint32_t>(c * levels + data[j]);
    if (line_counts_[index]++ == 0) touched_.push_back(index);
  }
}

void cell_histograms::line_end() {
  std::visit([&](auto& cells) { flush_line(cells); }, cells_);
}

void cell_histograms::settle() { fold_wide_row(); }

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

void cell_histograms::counts_between(int first, int last,
                                     std::vector<std::uint64_t>& counts) const {
  counts.assign(pixel_rows_ * layout_.columns, 0);
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(levels) - 1);
  if (first > last) return;
  const auto from = static_cast<std::size_t>(first);
  const auto to = static_cast<std::size_t>(last) + 1;
  std::visit(
      [&](const auto& cells) {
        using Counter = typename std::decay_t<decltype(cells)>::value_type;
        // 16-bit counts below 2^15, 256 of them, sum in 32 bits.
        using Sum = std::conditional_t<sizeof(Counter) == 2, std::uint32_t, std::uint64_t>;
        for (std::size_t p = 0; p < counts.size(); ++p) {
          const Counter* c = cells.data() + p * levels;
          Sum sum = 0;
          for (std::size_t v = from; v < to; ++v) sum += c[v];
          counts[p] = sum;
        }
      },
      cells_);
}

std::array<std::uint64_t, levels> cell_histograms::level_totals() const {
  std::array<std::uint64_t, levels> totals{};
  std::visit(
      [&](const auto& cells) {
        using Counter = typename std::decay_t<decltype(cells)>::value_type;
        // 16-bit counts below 2^15 sum in 32 bits over 2^16 pixels at a
        // time, which vector units do many at once.
        using Sum = std::conditional_t<sizeof(Counter) == 2, std::uint32_t, std::uint64_t>;
        constexpr std::size_t batch = std::size_t{1} << 16;
        const std::size_t pixels = pixel_rows_ * layout_.columns;
        for (std::size_t first = 0; first < pixels; first += batch) {
          Sum sum[levels] = {};
          const std::size_t last = std::min(pixels, first + batch);
          for (std::size_t p = first; p < last; ++p) {
            const Counter* c = cells.data() + p * levels;
            for (std::size_t v = 0; v < levels; ++v) sum[v] += c[v];
          }
          for (std::size_t v = 0; v < levels; ++v) totals[v] += sum[v];
        }
      },
      cells_);
  return totals;
}

std::size_t cell_histograms::memory() const {
  const std::size_t cells = std::visit(
      [](const auto& c) {
        return c.capacity() * sizeof(typename std::decay_t<decltype(c)>::value_type);
      },
      cells_);
  return cells + (line_counts_.capacity() + wide_row_.capacity()) * sizeof(std::uint32_t) +
         touched_.capacity() * sizeof(std::uint32_t) +
         row_lines_.capacity() * sizeof(std::uint64_t);
}

cell_histograms_builder::cell_histograms_builder(std::uint64_t line_length,
                                                 std::uint64_t expected_lines, int width,
                                                 int height, std::optional<std::size_t> held_limit)
    : line_length_(line_length), splitter_(line_length) {
  const area a = capped_area(width, height);
  width_ = a.width;
  height_ = a.height;
  const std::size_t picture =
      static_cast<std::size_t>(a.width) * 2 * static_cast<std::size_t>(a.height);
  held_limit_ = held_limit.value_or(std::max<std::size_t>(std::size_t{1} << 20, picture * levels));
  if (expected_lines > 0) cells_.emplace(line_length, expected_lines, a.width, a.height);
}

void cell_histograms_builder::size_by_lines(
    std::function<std::pair<int, int>(std::uint64_t lines)> size_for) {
  size_for_ = std::move(size_for);
}

void cell_histograms_builder::add(const std::uint8_t* data, std::size_t size) {
  splitter_.add(data, size, *this);
}

bool cell_histograms_builder::holds(std::size_t size) {
  if (cells_) return false;
  if (size > held_limit_ - held_.size()) {
    start_fine_rows();
    return false;
  }
  if (held_.size() + size > held_.capacity()) {
    held_.reserve(std::min(held_limit_, std::max(2 * held_.capacity(), held_.size() + size)));
  }
  return true;
}

void cell_histograms_builder::whole_lines(const std::uint8_t* data, std::size_t count) {
  const auto size = static_cast<std::size_t>(count * line_length_);
  if (holds(size)) {
    held_.insert(held_.end(), data, data + size);
  } else {
    cells_->whole_lines(data, count);
  }
}

void cell_histograms_builder::line_part(const std::uint8_t* data, std::size_t size,
                                        std::uint64_t at) {
  if (holds(size)) {
    held_.insert(held_.end(), data, data + size);
  } else {
    cells_->line_part(data, size, at);
  }
}

void cell_histograms_builder::line_end() {
  if (cells_) cells_->line_end();
}

void cell_histograms_builder::start_fine_rows() {
  const std::uint64_t held_lines = held_.size() / line_length_;
  const auto pixel_rows = 2 * static_cast<std::uint64_t>(height_);
  // No more columns than the picture can have, which the lines held so far
  // already narrow where they would be too tall for the screen.
  std::uint64_t columns = std::min(static_cast<std::uint64_t>(width_), line_length_);
  if (held_lines > 0) {
    columns = std::clamp<std::uint64_t>(pixel_rows * line_length_ / held_lines, 1, columns);
  }
  // Twice the picture's pixels at most, in rows of 2^k lines: enough that
  // the picture's rows take at least one each, whatever the number of
  // lines.
  const std::uint64_t row_budget = 2 * static_cast<std::uint64_t>(width_) * pixel_rows / columns;
  std::uint64_t group = 1;  // lines to a row now
  while (group * row_budget < held_lines) group *= 2;
  std::uint64_t deepest = group;  // lines to a row once max_lines have come
  while (deepest * row_budget < static_cast<std::uint64_t>(max_lines)) deepest *= 2;
  preview_layout layout;
  layout.columns = static_cast<std::size_t>(columns);
  layout.row_num = 1;
  layout.row_den = group;
  layout.column_start.resize(layout.columns + 1);
  for (std::size_t c = 0; c <= layout.columns; ++c) {
    layout.column_start[c] = (c * line_length_ + columns - 1) / columns;
  }
  const std::uint64_t widest = ceil_div(line_length_, columns);
  const std::uint64_t most =
      widest > std::numeric_limits<std::uint64_t>::max() / deepest ? 0 : widest * deepest;
  cells_.emplace(
      cell_histograms(line_length_, std::move(layout), static_cast<std::size_t>(row_budget)));
  cells_->choose_counters(most, static_cast<std::size_t>(row_budget));
  fine_ = true;
  cells_->add(held_.data(), held_.size());
  std::vector<std::uint8_t>().swap(held_);
}

cell_histograms cell_histograms_builder::finish() {
  if (!cells_) {
    // Every byte held: the picture of a file of these lines.
    const std::uint64_t lines =
        std::min<std::uint64_t>(held_.size() / line_length_, static_cast<std::uint64_t>(max_lines));
    const std::pair<int, int> size =
        size_for_ ? size_for_(lines) : std::pair<int, int>{width_, height_};
    cell_histograms cells(line_length_, lines, size.first, size.second);
    cells.add(held_.data(), static_cast<std::size_t>(lines * line_length_));
    std::vector<std::uint8_t>().swap(held_);
    return cells;
  }
  cells_->settle();
  if (!fine_ || cells_->lines() == 0) return std::move(*cells_);
  const preview_layout picture =
      make_preview_layout(line_length_, cells_->lines(), width_, height_);
  return cell_histograms::regrouped(std::move(*cells_), picture,
                                    rows_for(cells_->lines(), picture));
}

std::size_t cell_histograms_builder::memory() const {
  return held_.capacity() + (cells_ ? cells_->memory() : 0);
}

}  // namespace rawstretch
