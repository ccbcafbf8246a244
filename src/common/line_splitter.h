// SPDX-License-Identifier: MIT
// Bytes that come in pieces of any size, split into lines of a given length
// once for everything that reduces them (counts, histograms, pictures): the
// lines that come whole in a piece are handed on together, where they lie;
// a line split between pieces is handed on part by part, then its end.
#ifndef RAWSTRETCH_LINE_SPLITTER_H
#define RAWSTRETCH_LINE_SPLITTER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rawstretch {

// What takes the lines. The calls come in the image's order, each line
// either in one whole_lines call or as line_part calls then line_end.
class line_sink {
 public:
  virtual ~line_sink() = default;
  // The next `count` lines (one or more), whole, from `data`.
  virtual void whole_lines(const std::uint8_t* data, std::size_t count) = 0;
  // `size` bytes (one or more) of the next line, which came split, from
  // byte `at` of it.
  virtual void line_part(const std::uint8_t* data, std::size_t size, std::uint64_t at) = 0;
  // The line whose parts came is complete.
  virtual void line_end() = 0;
};

class line_splitter {
 public:
  // A line_length of 0 makes no lines: nothing is handed on.
  explicit line_splitter(std::uint64_t line_length) : line_length_(line_length) {}

  // Splits the next `size` bytes of the image and hands them on to each of
  // `sinks` in turn, the same sinks for every piece. An unfinished line is
  // held by nothing but its length so far: its parts have gone on as they
  // came.
  void add(const std::uint8_t* data, std::size_t size, const std::vector<line_sink*>& sinks);
  // The same for one sink.
  void add(const std::uint8_t* data, std::size_t size, line_sink& sink);

  // Bytes of the line being read (0 between lines).
  std::uint64_t position() const { return position_; }

 private:
  void split(const std::uint8_t* data, std::size_t size, line_sink* const* first,
             line_sink* const* last);

  std::uint64_t line_length_;
  std::uint64_t position_ = 0;
};

}  // namespace rawstretch

#endif
