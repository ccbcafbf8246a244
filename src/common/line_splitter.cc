// SPDX-License-Identifier: MIT
#include "line_splitter.h"

#include <algorithm>

namespace rawstretch {

// Cuts the image into lines without copying: both add overloads pass a range of sink pointers to
// split, and the sinks get pointers into the caller's piece. Between calls only position_ changes,
// so pieces must come in the image's order.
void line_splitter::add(const std::uint8_t* data, std::size_t size,
                        const std::vector<line_sink*>& sinks) {
  split(data, size, sinks.data(), sinks.data() + sinks.size());
}

void line_splitter::add(const std::uint8_t* data, std::size_t size, line_sink& sink) {
  line_sink* const one[] = {&sink};
  split(data, size, one, one + 1);
}

void line_splitter::split(const std::uint8_t* data, std::size_t size, line_sink* const* first,
                          line_sink* const* last) {
  const auto each = [first, last](auto call) {
    for (line_sink* const* sink = first; sink != last; ++sink) call(**sink);
  };
  // The division below needs a length above 0.
  if (line_length_ == 0) return;
  while (size > 0) {
    if (position_ == 0 && size >= line_length_) {
      const std::uint64_t count = size / line_length_;
      each([&](line_sink& sink) { sink.whole_lines(data, static_cast<std::size_t>(count)); });
      const auto bytes = static_cast<std::size_t>(count * line_length_);
      data += bytes;
      size -= bytes;
      continue;
    }
    // Stops at the line's end or the piece's, whichever comes first. With lines of 4 bytes and 3
    // already passed on, a piece of 6 gives 1 byte here, then a whole line, then 1 byte here
    // again.
    const auto n =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, line_length_ - position_));
    each([&](line_sink& sink) { sink.line_part(data, n, position_); });
    position_ += n;
    data += n;
    size -= n;
    if (position_ == line_length_) {
      position_ = 0;
      each([](line_sink& sink) { sink.line_end(); });
    }
  }
}

}  // namespace rawstretch
