// SPDX-License-Identifier: MIT
// Reads the part of a raw image that the tools use, by the rules of
// line_tally, from the bytes the input delivers: a regular file's reported
// size only lets whole_lines mode hand out parts of long lines early, and
// never ends the reading, so files that report no size or a wrong one
// (/proc, /sys) are read in full. A regular file found shorter than it was
// when opened has changed while it was read.
#ifndef RAWSTRETCH_LINE_READER_H
#define RAWSTRETCH_LINE_READER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "failure.h"
#include "line_tally.h"
#include "raw_files.h"

namespace rawstretch {

// Bytes moved per read call, and the size of the reader's buffers.
constexpr std::size_t io_block_size = std::size_t{256} * 1024;

class line_reader {
 public:
  enum class mode {
    // Pieces hold only bytes of lines read in full, with one exception: a
    // line longer than a block that lies wholly within a regular file's size
    // at opening is handed out as it arrives. Only if that file then changes
    // size can a piece end inside a line (delivered() > whole_line_bytes()).
    // Memory: a block, or one line when lines longer than a block come from
    // a pipe or beyond the file's reported size.
    whole_lines,
    // Pieces hold the bytes as they arrive, lines split anywhere; the caller
    // uses piece::whole_bytes to tell which bytes belong to lines read in
    // full. Memory: a block, whatever the input and the line length.
    as_read,
  };

  struct piece {
    std::uint8_t* data;  // writable, so that callers may map it in place
    std::size_t size;    // 0 only at the end of the image
    // The first whole_bytes bytes end where a line ends (0 if no line ends
    // in this piece); the rest starts a line not yet read in full.
    std::size_t whole_bytes;
  };

  // `in` must outlive the reader. Throws failure when a buffer cannot be had.
  line_reader(input_source& in, std::int32_t line_length, mode how);

  // The next piece of the image. Throws failure on a read error or when a
  // buffer cannot be had.
  piece next();

  // Lines read in full so far (max_lines at once for a line length of 0).
  std::uint64_t full_lines() const { return tally_.full_lines(); }
  // Bytes of the lines read in full so far.
  std::uint64_t whole_line_bytes() const { return tally_.whole_line_bytes(); }
  // Bytes handed out so far.
  std::uint64_t delivered() const { return delivered_; }

  // After the end: true for a regular file now shorter than when opened.
  bool changed() const { return changed_; }
  // The failure that reports changed(), `consequence` (or none) added.
  failure change_failure(const std::string& consequence) const;

  // After the end: counts the rest of the input as ignored where its end is
  // known (input_source::skip_rest); false, counting nothing, where not.
  bool skip_rest();
  // After the end: bytes read or skipped in no full line.
  std::uint64_t ignored_bytes() const { return tally_.ignored_bytes(); }

 private:
  // How the bytes are handed out, chosen once from the mode, the line length
  // and what the input is.
  enum class delivery {
    nothing,     // a line length of 0: no line holds a byte
    held_lines,  // whole_lines, lines of at most a block: whole lines per piece
    as_read,     // the bytes as they arrive, through the block
    // whole_lines, lines longer than a block: streamed through the block
    // while a regular file's size at opening vouches for them, then each line
    // gathered in full before any of it goes out.
    long_lines,
  };

  piece next_block(std::uint64_t stop, bool hold);
  piece next_gathered();
  piece hand_out(std::uint8_t* data, std::size_t size);
  void reached_end_of_input();
  std::uint8_t* chunk(std::size_t index);

  input_source& in_;
  line_tally tally_;
  delivery delivery_;
  std::uint64_t vouched_ = 0;  // long_lines: bytes streamed before gathering
  std::uint64_t delivered_ = 0;
  bool ended_ = false;
  bool at_eof_ = false;
  bool changed_ = false;

  // The block: lines of at most a block, as_read pieces, streamed long lines.
  std::vector<std::uint8_t> buffer_;
  std::size_t carried_ = 0;     // bytes of an unfinished line at the buffer's start
  std::size_t handed_out_ = 0;  // bytes at the buffer's start given out by the last piece

  // A gathered line, held in block-sized chunks allocated as bytes arrive,
  // so memory follows the bytes that came and nothing is copied.
  std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
  std::size_t gathered_chunks_ = 0;  // chunks of the gathered line
  std::size_t next_chunk_ = 0;       // next of them to hand out
};

}  // namespace rawstretch

#endif
