// SPDX-License-Identifier: MIT
// The arithmetic of reading lines, no I/O: the cap, whole and ignored bytes.
#ifndef RAWSTRETCH_LINE_TALLY_H
#define RAWSTRETCH_LINE_TALLY_H

#include <cstddef>
#include <cstdint>

namespace rawstretch {

// At most this many lines are read from the input.
constexpr std::int64_t max_lines = 10000;

// What has been read of an image. A line length of 0 gives max_lines empty
// lines at once, and every byte is ignored.
class line_tally {
 public:
  explicit line_tally(std::uint64_t line_length)
      : line_length_(line_length), cap_(static_cast<std::uint64_t>(max_lines) * line_length) {}

  std::uint64_t line_length() const { return line_length_; }
  std::uint64_t cap_bytes() const { return cap_; }  // max_lines lines
  std::uint64_t room() const { return cap_ - read_; }

  // Bytes of a regular file of `size` in whole lines within the cap.
  std::uint64_t vouched_by(std::uint64_t size) const;

  void count_read(std::uint64_t bytes) { read_ += bytes; }
  void count_skipped(std::uint64_t bytes) { skipped_ += bytes; }

  std::uint64_t read() const { return read_; }
  std::uint64_t full_lines() const;
  std::uint64_t whole_line_bytes() const { return full_lines() * line_length_; }
  std::uint64_t ignored_bytes() const { return read_ - whole_line_bytes() + skipped_; }

  // How many of bytes [start, start + size) go up to the last line end among them (0 if none).
  std::size_t bytes_up_to_last_line_end(std::uint64_t start, std::size_t size) const;

 private:
  std::uint64_t line_length_;
  std::uint64_t cap_;
  std::uint64_t read_ = 0;
  std::uint64_t skipped_ = 0;
};

// Whether a regular file that ended after `read` bytes shrank while read: it
// ended short of its size at opening and now reports less (unlike /sys files).
bool shrank(std::uint64_t read, std::uint64_t size_at_open, std::uint64_t size_now);

}  // namespace rawstretch

#endif
