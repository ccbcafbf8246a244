// SPDX-License-Identifier: MIT
#include "line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

#include "quote.h"

namespace rawstretch {

namespace {

// Hands an input out in pieces, each with the number of its bytes that reach up to the last line
// end. The constructor picks the delivery: one block, refilled for each piece, or, for lines
// longer than a block, streaming up to the size that vouches for them and gathering whole lines in
// chunks after that. The caller repeats next() until a piece is empty, and only then does
// skip_rest() consume what is left. Pieces point into the reader's own memory, which later calls
// reuse. tally_ counts what was read, delivered_ what was handed out.
failure out_of_memory(const input_source& in) {
  return io_failure("cannot hold a line of input file " + quoted(in.name()), ENOMEM);
}

}  // namespace

// Memory from the aligned new[] must go back through the aligned delete[]; a plain delete[] would
// be undefined behaviour.
void io_buffer_delete::operator()(std::uint8_t* bytes) const {
  ::operator delete[](bytes, std::align_val_t{io_buffer_alignment});
}

// Gives a null buffer where memory runs out instead of throwing, so the caller must test it; the
// bytes are not initialized.
io_buffer allocate_io_buffer(std::size_t size) {
  void* bytes = ::operator new[](size, std::align_val_t{io_buffer_alignment}, std::nothrow);
  return io_buffer(static_cast<std::uint8_t*>(bytes));
}

line_reader::aligned_bytes line_reader::allocate(std::size_t size) const {
  aligned_bytes bytes = allocate_io_buffer(size);
  if (!bytes) throw out_of_memory(in_);
  return bytes;
}

line_reader::line_reader(input_source& in, std::int32_t line_length, mode how)
    : in_(in),
      tally_(line_length > 0 ? static_cast<std::uint64_t>(line_length) : 0),
      delivery_(delivery::nothing) {
  const std::uint64_t length = tally_.line_length();
  // Lengths of zero or below end the reader at once, which also keeps the divisions by the length
  // below from dividing by zero.
  if (length == 0) {
    ended_ = true;
    return;
  }
  if (how == mode::as_read) {
    delivery_ = delivery::as_read;
  } else if (length <= io_block_size) {
    delivery_ = delivery::held_lines;
  } else {
    delivery_ = delivery::long_lines;
    if (in_.is_regular()) vouched_ = tally_.vouched_by(in_.size());
  }
  if (length <= io_block_size) {
    // A whole number of lines, so that a regular file's pieces end on line ends.
    buffer_size_ = static_cast<std::size_t>(io_block_size / length * length);
  } else if (delivery_ == delivery::as_read || vouched_ > 0) {
    buffer_size_ = io_block_size;
  }
  // Long lines that will all be gathered need no block here: chunk() allocates their memory as it
  // is reached.
  if (buffer_size_ > 0) buffer_ = allocate(buffer_size_);
}

failure line_reader::change_failure(const std::string& consequence) const {
  std::string why = "changed size while it was read";
  if (!consequence.empty()) why += "; " + consequence;
  return failure(exit_io_error, "input file " + quoted(in_.name()), why);
}

line_reader::piece line_reader::next() {
  // Once ended, further calls read nothing and keep giving empty pieces.
  if (ended_) return {buffer_.get(), 0, 0};
  piece p{};
  switch (delivery_) {
    case delivery::nothing:
      break;
    case delivery::held_lines:
      p = next_block(tally_.cap_bytes(), true);
      break;
    case delivery::as_read:
      p = next_block(tally_.cap_bytes(), false);
      break;
    case delivery::long_lines:
      // A streamed line must stay within the size that vouches for it.
      p = tally_.read() < vouched_ ? next_block(vouched_, false) : next_gathered();
      break;
  }
  if (p.size == 0) ended_ = true;
  return p;
}

// The start is taken before delivered_ moves on, because line ends are found from the piece's
// place in the image.
line_reader::piece line_reader::hand_out(std::uint8_t* data, std::size_t size) {
  const std::uint64_t start = delivered_;
  delivered_ += size;
  return {data, size, tally_.bytes_up_to_last_line_end(start, size)};
}

// A change is only recorded in changed_, not thrown, and the size is asked for again only when the
// input ended short.
void line_reader::reached_end_of_input() {
  at_eof_ = true;
  // Ending short is a change only if the file now says so: /sys files report
  // sizes they do not hold.
  if (in_.is_regular() && tally_.read() < in_.size()) {
    changed_ = shrank(tally_.read(), in_.size(), in_.size_now());
  }
}

// Reads into the block up to `stop` bytes of the image in all. With `hold`,
// pieces hold whole lines only, and reading goes on until one is complete.
line_reader::piece line_reader::next_block(std::uint64_t stop, bool hold) {
  // Move the unfinished line left over from the last piece to the front.
  if (handed_out_ > 0) {
    // With lines of 10 bytes and 25 read, 20 went out and the 5 carried move to the front. This
    // overwrites the last piece, so the caller must be done with it. Without `hold` nothing is
    // carried.
    std::memmove(buffer_.get(), buffer_.get() + handed_out_, carried_);
    handed_out_ = 0;
  }
  const std::uint64_t length = tally_.line_length();
  while (tally_.read() < stop) {
    // Room is never zero, which would pass for the end of input: while this loop runs, less than
    // one line is carried and the buffer holds at least one.
    const auto room = static_cast<std::size_t>(
        std::min<std::uint64_t>(buffer_size_ - carried_, stop - tally_.read()));
    const std::size_t got = in_.read_some(buffer_.get() + carried_, room);
    if (got == 0) {
      reached_end_of_input();
      break;
    }
    carried_ += got;
    tally_.count_read(got);
    if (!hold || carried_ >= length) break;
  }
  // With `hold`, an unfinished line at the end of input gives size 0, so it is never handed out.
  const std::size_t size = hold ? static_cast<std::size_t>(carried_ / length * length) : carried_;
  carried_ -= size;
  handed_out_ = size;
  return hand_out(buffer_.get(), size);
}

// Chunks are added in order, so `index` may be at most one past the last. They serve every later
// line, all being equally long; with blocks of 4096, a line of 10000 takes 4096, 4096 and 1808
// bytes.
std::uint8_t* line_reader::chunk(std::size_t index) {
  if (index == chunks_.size()) {
    const std::uint64_t start = std::uint64_t{index} * io_block_size;
    const auto size = static_cast<std::size_t>(
        std::min<std::uint64_t>(io_block_size, tally_.line_length() - start));
    chunks_.push_back(allocate(size));
  }
  return chunks_[index].get();
}

line_reader::piece line_reader::next_gathered() {
  const std::uint64_t length = tally_.line_length();
  if (next_chunk_ == gathered_chunks_) {
    // Gather the next line in full before any of it is handed out.
    next_chunk_ = gathered_chunks_ = 0;
    if (tally_.room() == 0 || at_eof_) return hand_out(nullptr, 0);
    // Counting from 0 requires the input to stand at the start of a line here.
    std::uint64_t have = 0;
    while (have < length) {
      const auto index = static_cast<std::size_t>(have / io_block_size);
      const auto offset = static_cast<std::size_t>(have % io_block_size);
      // A read must stop at the chunk's end, since the next chunk lies elsewhere in memory.
      const auto room =
          static_cast<std::size_t>(std::min<std::uint64_t>(io_block_size - offset, length - have));
      const std::size_t got = in_.read_some(chunk(index) + offset, room);
      if (got == 0) {
        // gathered_chunks_ is still 0 here, so no part of the broken line goes out, though tally_
        // has counted its bytes.
        reached_end_of_input();
        return hand_out(nullptr, 0);
      }
      have += got;
      tally_.count_read(got);
    }
    gathered_chunks_ = static_cast<std::size_t>((length + io_block_size - 1) / io_block_size);
  }
  const std::size_t index = next_chunk_++;
  const std::uint64_t start = std::uint64_t{index} * io_block_size;
  return hand_out(chunks_[index].get(),
                  static_cast<std::size_t>(std::min<std::uint64_t>(io_block_size, length - start)));
}

bool line_reader::skip_rest() {
  // Before next() has given its empty piece this does nothing and still returns true.
  if (!ended_ || at_eof_) return true;
  if (!buffer_) {
    buffer_ = allocate(io_block_size);
    buffer_size_ = io_block_size;
  }
  const std::optional<std::uint64_t> rest = in_.skip_rest(buffer_.get(), buffer_size_);
  // On failure at_eof_ stays unset and nothing is counted, so a later call tries again.
  if (!rest) return false;
  tally_.count_skipped(*rest);
  at_eof_ = true;
  return true;
}

}  // namespace rawstretch
