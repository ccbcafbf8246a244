// Reads the part of a raw image that the tools use: every full line among
// the first max_lines lines; a partial last line and everything after
// max_lines lines are left out.
#ifndef RAWSTRETCH_LINE_READER_H
#define RAWSTRETCH_LINE_READER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "raw_files.h"

namespace rawstretch {

// At most this many lines are read from the input.
constexpr std::int64_t max_lines = 10000;

// Bytes moved per read call.
constexpr std::size_t io_block_size = std::size_t{256} * 1024;

class line_reader {
 public:
  struct piece {
    std::uint8_t* data;  // writable, so that callers may map it in place
    std::size_t size;    // 0 at the end of the image
  };

  // `in` must outlive the reader. A line_length of 0 yields no bytes.
  line_reader(input_file& in, std::int32_t line_length);

  // The next piece of the image, at most a block (or, from a pipe, a line)
  // long. Pieces from a regular file may split a line: its size tells how
  // many full lines it holds, so bytes stream through one block whatever
  // the line length. Pieces from a pipe or device always hold whole lines.
  // Throws failure on a read error.
  piece next();

  // Bytes delivered so far.
  std::uint64_t delivered() const { return delivered_; }
  // Lines whose first byte has been delivered.
  std::uint64_t lines_started() const;
  // After the end: bytes of the delivered full lines. This is less than
  // delivered() only if a regular file shrank while it was read, leaving its
  // last piece ending inside a line.
  std::uint64_t whole_line_bytes() const;
  // After the end: bytes of the input that were read or known to exist but
  // were left out (a partial last line; for a regular file also everything
  // after max_lines lines).
  std::uint64_t ignored_bytes() const { return ignored_; }

 private:
  piece next_regular();
  piece next_stream();

  input_file& in_;
  std::uint64_t line_length_;
  std::uint64_t limit_ = 0;  // bytes to deliver at most
  std::vector<std::uint8_t> buffer_;
  std::size_t carried_ = 0;     // bytes of a started line kept at the buffer's start
  std::size_t handed_out_ = 0;  // bytes of the buffer given out by the last piece
  std::uint64_t delivered_ = 0;
  std::uint64_t ignored_ = 0;
  bool ended_ = false;
};

}  // namespace rawstretch

#endif
