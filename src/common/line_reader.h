// SPDX-License-Identifier: MIT
// Reads the lines of a raw image the tools use (line_tally's rules). A
// regular file's reported size never ends the reading, since /proc and /sys
// report wrong ones; it only vouches for long lines in whole_lines mode.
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

// Where the reader's buffers start: on a page. The system copies between a
// file's pages and a buffer that starts off a cache line half as slowly
// again (malloc puts a large block 16 bytes into a page), and those copies
// are nearly all of a stretch's time.
constexpr std::size_t io_buffer_alignment = 4096;

// Bytes that start on io_buffer_alignment.
struct io_buffer_delete {
  void operator()(std::uint8_t* bytes) const;
};
using io_buffer = std::unique_ptr<std::uint8_t[], io_buffer_delete>;
// `size` bytes, or null where they cannot be had.
io_buffer allocate_io_buffer(std::size_t size);

class line_reader {
 public:
  enum class mode {
    // Pieces hold only lines read in full, except that a line longer than a
    // block within a regular file's size at opening goes out as it arrives
    // (so a piece ends inside a line only if the file shrinks). Memory: a
    // block, or one line for long lines the size does not vouch for.
    whole_lines,
    // Pieces hold the bytes as they arrive (see piece::whole_bytes). Memory: a block.
    as_read,
  };

  struct piece {
    std::uint8_t* data;  // writable, so that callers may map it in place
    std::size_t size;    // 0 only at the end of the image
    // The first whole_bytes bytes end at a line end; the rest starts a line not yet read in full.
    std::size_t whole_bytes;
  };

  // `in` must outlive the reader. Throws failure when a buffer cannot be had.
  line_reader(input_source& in, std::int32_t line_length, mode how);

  // The next piece. Throws failure on a read error or when a buffer cannot be had.
  piece next();

  // Lines read in full (max_lines at once for a line length of 0).
  std::uint64_t full_lines() const { return tally_.full_lines(); }
  std::uint64_t whole_line_bytes() const { return tally_.whole_line_bytes(); }
  std::uint64_t delivered() const { return delivered_; }

  // After the end: true for a regular file now shorter than when opened.
  bool changed() const { return changed_; }
  // The failure that reports changed(), `consequence` (or none) added.
  failure change_failure(const std::string& consequence) const;

  // After the end: counts the rest as ignored where input_source::skip_rest
  // finds its end; false, counting nothing, where not.
  bool skip_rest();
  // After the end: bytes read or skipped in no full line.
  std::uint64_t ignored_bytes() const { return tally_.ignored_bytes(); }

 private:
  // How the bytes are handed out, chosen once at the start.
  enum class delivery {
    nothing,     // a line length of 0: no line holds a byte
    held_lines,  // whole_lines, lines of at most a block: whole lines per piece
    as_read,     // the bytes as they arrive, through the block
    // whole_lines, lines longer than a block: streamed while a regular
    // file's size vouches for them, then each gathered in full.
    long_lines,
  };

  using aligned_bytes = io_buffer;
  // io_buffer_alignment-aligned bytes; throws failure where they cannot be had.
  aligned_bytes allocate(std::size_t size) const;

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
  aligned_bytes buffer_;
  std::size_t buffer_size_ = 0;
  std::size_t carried_ = 0;     // bytes of an unfinished line at the buffer's start
  std::size_t handed_out_ = 0;  // bytes at the buffer's start given out by the last piece

  // A gathered line, in block-sized chunks allocated as bytes arrive.
  std::vector<aligned_bytes> chunks_;
  std::size_t gathered_chunks_ = 0;  // chunks of the gathered line
  std::size_t next_chunk_ = 0;       // next of them to hand out
};

}  // namespace rawstretch

#endif
