// SPDX-License-Identifier: MIT
#include "line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

namespace rawstretch {

namespace {

failure out_of_memory(const input_source& in) {
  return io_failure("cannot hold a line of input file " + quoted(in.name()), ENOMEM);
}

std::vector<std::uint8_t> allocate(std::size_t size, const input_source& in) {
  try {
    return std::vector<std::uint8_t>(size);
  } catch (const std::bad_alloc&) {
    throw out_of_memory(in);
  }
}

}  // namespace

line_reader::line_reader(input_source& in, std::int32_t line_length, mode how)
    : in_(in),
      line_length_(line_length > 0 ? static_cast<std::uint64_t>(line_length) : 0),
      mode_(how) {
  if (line_length_ == 0) {
    ended_ = true;
    return;
  }
  limit_ = static_cast<std::uint64_t>(max_lines) * line_length_;
  if (in_.is_regular()) trusted_ = std::min(in_.size(), limit_) / line_length_ * line_length_;
  if (line_length_ <= io_block_size) {
    // A whole number of lines, so that a regular file's pieces end on line ends.
    buffer_ = allocate(static_cast<std::size_t>(io_block_size / line_length_ * line_length_), in_);
  } else if (mode_ == mode::as_read || trusted_ > 0) {
    buffer_ = allocate(io_block_size, in_);
  }
}

std::uint64_t line_reader::full_lines() const {
  return line_length_ == 0 ? static_cast<std::uint64_t>(max_lines) : read_ / line_length_;
}

std::uint64_t line_reader::ignored_bytes() const { return read_ - whole_line_bytes() + skipped_; }

failure line_reader::change_failure(const std::string& consequence) const {
  std::string why = "changed size while it was read";
  if (!consequence.empty()) why += "; " + consequence;
  return failure(exit_io_error, "input file " + quoted(in_.name()), why);
}

line_reader::piece line_reader::next() {
  if (ended_) return {buffer_.data(), 0, 0};
  const bool gather =
      mode_ == mode::whole_lines && line_length_ > io_block_size && read_ >= trusted_;
  const piece p = gather ? next_gathered() : next_block();
  if (p.size == 0) ended_ = true;
  return p;
}

line_reader::piece line_reader::hand_out(std::uint8_t* data, std::size_t size) {
  const std::uint64_t start = delivered_;
  delivered_ += size;
  const std::uint64_t last_end = delivered_ / line_length_ * line_length_;
  return {data, size, last_end > start ? static_cast<std::size_t>(last_end - start) : 0};
}

void line_reader::reached_end_of_input() {
  at_eof_ = true;
  // Ending short of the size the file had at opening is a change only if the
  // file now says so: /sys files report a size they do not hold, and must
  // not be taken for files that shrank.
  if (in_.is_regular() && read_ < in_.size() && in_.size_now() < in_.size()) changed_ = true;
}

line_reader::piece line_reader::next_block() {
  // Move the unfinished line left over from the last piece to the front.
  if (handed_out_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + handed_out_, carried_);
    handed_out_ = 0;
  }
  const bool hold = mode_ == mode::whole_lines && line_length_ <= io_block_size;
  // A long line handed out as it arrives must stay within the size that
  // vouches for it.
  const std::uint64_t stop =
      mode_ == mode::whole_lines && line_length_ > io_block_size ? trusted_ : limit_;
  for (;;) {
    if (read_ == stop) break;
    const std::size_t room =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - carried_, stop - read_));
    const std::size_t got = in_.read_some(buffer_.data() + carried_, room);
    if (got == 0) {
      reached_end_of_input();
      break;
    }
    carried_ += got;
    read_ += got;
    // Held lines wait until at least one is complete; otherwise any bytes do.
    if (!hold || carried_ >= line_length_) break;
  }
  std::size_t size = carried_;
  if (hold) size = static_cast<std::size_t>(carried_ / line_length_ * line_length_);
  carried_ -= size;
  handed_out_ = size;
  return hand_out(buffer_.data(), size);
}

std::uint8_t* line_reader::chunk(std::size_t index) {
  if (index == chunks_.size()) {
    const std::uint64_t start = std::uint64_t{index} * io_block_size;
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(io_block_size, line_length_ - start));
    std::unique_ptr<std::uint8_t[]> fresh(new (std::nothrow) std::uint8_t[size]);
    if (!fresh) throw out_of_memory(in_);
    chunks_.push_back(std::move(fresh));
  }
  return chunks_[index].get();
}

line_reader::piece line_reader::next_gathered() {
  if (next_chunk_ == gathered_chunks_) {
    // Gather the next line in full before any of it is handed out.
    next_chunk_ = gathered_chunks_ = 0;
    if (read_ == limit_ || at_eof_) return hand_out(nullptr, 0);
    std::uint64_t have = 0;
    while (have < line_length_) {
      const std::size_t index = static_cast<std::size_t>(have / io_block_size);
      const std::size_t offset = static_cast<std::size_t>(have % io_block_size);
      const std::size_t room = static_cast<std::size_t>(
          std::min<std::uint64_t>(io_block_size - offset, line_length_ - have));
      const std::size_t got = in_.read_some(chunk(index) + offset, room);
      if (got == 0) {
        reached_end_of_input();
        return hand_out(nullptr, 0);
      }
      have += got;
      read_ += got;
    }
    gathered_chunks_ = static_cast<std::size_t>((line_length_ + io_block_size - 1) / io_block_size);
  }
  const std::size_t index = next_chunk_++;
  const std::uint64_t start = std::uint64_t{index} * io_block_size;
  return hand_out(chunks_[index].get(), static_cast<std::size_t>(std::min<std::uint64_t>(
                                            io_block_size, line_length_ - start)));
}

bool line_reader::skip_rest() {
  if (!ended_ || at_eof_) return true;
  if (buffer_.empty()) buffer_ = allocate(io_block_size, in_);
  const std::optional<std::uint64_t> rest = in_.skip_rest(buffer_.data(), buffer_.size());
  if (!rest) return false;
  skipped_ += *rest;
  at_eof_ = true;
  return true;
}

}  // namespace rawstretch
