#include "line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "failure.h"

namespace rawstretch {

namespace {

std::vector<std::uint8_t> allocate(std::size_t size, const input_file& in) {
  try {
    return std::vector<std::uint8_t>(size);
  } catch (const std::bad_alloc&) {
    throw io_failure("cannot hold a line of input file " + quoted(in.name()), ENOMEM);
  }
}

}  // namespace

line_reader::line_reader(input_file& in, std::int32_t line_length)
    : in_(in), line_length_(line_length > 0 ? static_cast<std::uint64_t>(line_length) : 0) {
  if (line_length_ == 0) {
    ended_ = true;
    return;
  }
  if (in_.is_regular()) {
    const std::uint64_t lines = std::min<std::uint64_t>(in_.size() / line_length_, max_lines);
    limit_ = lines * line_length_;
    ignored_ = in_.size() - limit_;
    // Never more than a block, and no more than the image needs.
    buffer_ =
        allocate(static_cast<std::size_t>(std::min<std::uint64_t>(limit_, io_block_size)), in_);
  } else {
    limit_ = static_cast<std::uint64_t>(max_lines) * line_length_;
    // Grows only as a longer line actually arrives, so an absurd line length
    // on a short input costs nothing.
    buffer_ = allocate(io_block_size, in_);
  }
  ended_ = limit_ == 0;
}

std::uint64_t line_reader::lines_started() const {
  return line_length_ == 0 ? 0 : (delivered_ + line_length_ - 1) / line_length_;
}

std::uint64_t line_reader::whole_line_bytes() const {
  return line_length_ == 0 ? 0 : delivered_ / line_length_ * line_length_;
}

line_reader::piece line_reader::next() {
  if (ended_) return {buffer_.data(), 0};
  const piece p = in_.is_regular() ? next_regular() : next_stream();
  if (p.size == 0) ended_ = true;
  delivered_ += p.size;
  return p;
}

line_reader::piece line_reader::next_regular() {
  const std::uint64_t left = limit_ - delivered_;
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer_.size()));
  if (want == 0) return {buffer_.data(), 0};
  const std::size_t got = in_.read_full(buffer_.data(), want);
  // A short read means the file shrank after its size was taken; what was
  // read is handed out and the caller keeps only its whole lines.
  if (got < want) ended_ = true;
  return {buffer_.data(), got};
}

line_reader::piece line_reader::next_stream() {
  // Move the started line left over from the last piece to the front.
  if (handed_out_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + handed_out_, carried_);
    handed_out_ = 0;
  }
  std::uint64_t consumed = delivered_ + carried_;
  for (;;) {
    if (consumed == limit_) break;
    if (carried_ == buffer_.size()) {
      const std::uint64_t target =
          std::min<std::uint64_t>(std::uint64_t{buffer_.size()} * 2, line_length_);
      std::vector<std::uint8_t> larger = allocate(static_cast<std::size_t>(target), in_);
      std::memcpy(larger.data(), buffer_.data(), carried_);
      buffer_.swap(larger);
    }
    const std::size_t room = static_cast<std::size_t>(
        std::min<std::uint64_t>(buffer_.size() - carried_, limit_ - consumed));
    const std::size_t got = in_.read_some(buffer_.data() + carried_, room);
    if (got == 0) break;
    carried_ += got;
    consumed += got;
    if (carried_ >= line_length_) break;
  }
  const auto whole = static_cast<std::size_t>(carried_ / line_length_ * line_length_);
  if (whole == 0) {
    ignored_ += carried_;  // the end came inside a line
    carried_ = 0;
    return {buffer_.data(), 0};
  }
  carried_ -= whole;
  handed_out_ = whole;
  return {buffer_.data(), whole};
}

}  // namespace rawstretch
