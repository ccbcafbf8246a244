// SPDX-License-Identifier: MIT
#include "line_tally.h"

#include <algorithm>

namespace rawstretch {

// Rounds byte counts down to whole lines by integer division, answering a line length of 0 before
// any division.
std::uint64_t line_tally::vouched_by(std::uint64_t size) const {
  if (line_length_ == 0) return 0;
  return std::min(size, cap_) / line_length_ * line_length_;
}

std::uint64_t line_tally::full_lines() const {
  return line_length_ == 0 ? static_cast<std::uint64_t>(max_lines) : read_ / line_length_;
}

std::size_t line_tally::bytes_up_to_last_line_end(std::uint64_t start, std::size_t size) const {
  if (line_length_ == 0) return 0;
  // Line ends are counted from the image's start, not the piece's: at length 10, 30 bytes from 12
  // reach 42, so the last end is 40 and 28 bytes count.
  const std::uint64_t last_end = (start + size) / line_length_ * line_length_;
  return last_end > start ? static_cast<std::size_t>(last_end - start) : 0;
}

bool shrank(std::uint64_t read, std::uint64_t size_at_open, std::uint64_t size_now) {
  return read < size_at_open && size_now < size_at_open;
}

}  // namespace rawstretch
