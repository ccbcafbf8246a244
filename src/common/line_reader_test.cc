// SPDX-License-Identifier: MIT
#include "line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace rawstretch {
namespace {

// How a stand-in input presents itself to the reader.
enum class kind {
  regular,         // a regular file that reports its true size
  reports_zero,    // a regular file that reports size 0 (/proc)
  reports_a_page,  // a regular file that always reports 4096 bytes (/sys)
  pipe,            // no size; reads return uneven amounts
};

const char* name_of(kind k) {
  switch (k) {
    case kind::regular:
      return "regular";
    case kind::reports_zero:
      return "reports_zero";
    case kind::reports_a_page:
      return "reports_a_page";
    case kind::pipe:
      return "pipe";
  }
  return "?";
}

// An input whose bytes, reported sizes and read sizes are chosen by the test.
// Content longer than cut_to is cut to that length during the reading, as
// when another program truncates the file during the run.
class fake_input final : public input_source {
 public:
  fake_input(kind k, std::vector<std::uint8_t> bytes, std::size_t cut_to)
      : kind_(k), bytes_(std::move(bytes)), cut_to_(cut_to), size_at_open_(reported()) {}

  const std::string& name() const override { return name_; }
  bool is_regular() const override { return kind_ != kind::pipe; }
  std::uint64_t size() const override { return size_at_open_; }
  std::uint64_t size_now() const override { return reported(); }

  std::size_t read_some(std::uint8_t* buffer, std::size_t capacity) override {
    std::size_t want = capacity;
    if (kind_ == kind::pipe) {
      static const std::size_t amounts[] = {1, 70001, 4093, 65536, 300000, 17};
      want = std::min(want, amounts[reads_++ % (sizeof amounts / sizeof amounts[0])]);
    }
    // The cut comes just before the first read that would reach past it.
    if (cut_to_ < bytes_.size() && position_ + want > cut_to_) bytes_.resize(cut_to_);
    const std::size_t n = std::min(want, bytes_.size() - position_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), n, buffer);
    position_ += n;
    return n;
  }

  // What lies past the line cap is counted by input_file alone, on real
  // files (raw_files_test.cc).
  std::optional<std::uint64_t> skip_rest(std::uint8_t*, std::size_t) override {
    ADD_FAILURE() << "skip_rest is not for stand-ins";
    return std::nullopt;
  }

 private:
  std::uint64_t reported() const {
    switch (kind_) {
      case kind::regular:
        return bytes_.size();
      case kind::reports_a_page:
        return 4096;
      default:
        return 0;
    }
  }

  std::string name_ = "fake.raw";
  kind kind_;
  std::vector<std::uint8_t> bytes_;
  std::size_t cut_to_;
  std::uint64_t size_at_open_;
  std::size_t position_ = 0;
  std::size_t reads_ = 0;
};

std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t j = 0; j < size; ++j) bytes[j] = static_cast<std::uint8_t>(j * 131 + j / 251);
  return bytes;
}

// What a reader delivered, taken apart as the two tools take it.
struct reading {
  std::vector<std::uint8_t> whole;  // bytes of lines read in full, in order
  std::vector<std::uint8_t> all;    // every byte handed out
  std::uint64_t full_lines = 0;
  std::uint64_t ignored = 0;
  bool changed = false;
  bool ahead = false;  // a byte was handed out before its line was read in full
  std::size_t largest_piece = 0;
  bool off_a_page = false;  // a piece started elsewhere than on a page
};

reading read_all(input_source& in, std::int32_t line_length, line_reader::mode how) {
  line_reader reader(in, line_length, how);
  reading r;
  std::vector<std::uint8_t> pending;  // bytes of the line not yet complete
  for (line_reader::piece p = reader.next(); p.size > 0; p = reader.next()) {
    r.all.insert(r.all.end(), p.data, p.data + p.size);
    r.largest_piece = std::max(r.largest_piece, p.size);
    if (reinterpret_cast<std::uintptr_t>(p.data) % io_buffer_alignment != 0) r.off_a_page = true;
    if (reader.delivered() > reader.whole_line_bytes()) r.ahead = true;
    if (p.whole_bytes > 0) {
      r.whole.insert(r.whole.end(), pending.begin(), pending.end());
      r.whole.insert(r.whole.end(), p.data, p.data + p.whole_bytes);
      pending.clear();
    }
    pending.insert(pending.end(), p.data + p.whole_bytes, p.data + p.size);
  }
  r.changed = reader.changed();
  r.full_lines = reader.full_lines();
  EXPECT_EQ(reader.whole_line_bytes(), r.full_lines * static_cast<std::uint64_t>(line_length));
  r.ignored = reader.ignored_bytes();
  return r;
}

// Every source kind, line lengths below and above the I/O block, and inputs
// that end exactly, end in a partial line, run past the line cap, or are cut
// shorter while they are read; in both reading modes.
TEST(LineReaderTest, SameLinesFromEveryKindOfInput) {
  const std::int32_t short_line = 16;
  const std::int32_t odd_line = 100003;  // leaves part of a line over in each block
  const auto long_line = static_cast<std::int32_t>(io_block_size + 12345);
  struct shape {
    const char* name;
    std::int32_t line_length;
    std::size_t size;    // bytes in the input
    std::size_t cut_to;  // its length after the first read
  };
  const std::size_t never = SIZE_MAX;
  constexpr std::size_t s16 = 16;
  constexpr std::size_t odd = 100003;
  constexpr std::size_t longer = io_block_size + 12345;
  const std::vector<shape> shapes = {
      {"short exact", short_line, s16 * 250, never},
      {"short partial tail", short_line, s16 * 250 + 9, never},
      {"short beyond the cap", short_line, s16 * 10003 + 5, never},
      {"short shrinking", short_line, s16 * 30000, s16 * 7000 + 3},
      {"odd exact", odd_line, odd * 7, never},
      {"odd partial tail", odd_line, odd * 7 + 50000, never},
      {"odd shrinking", odd_line, odd * 7, odd * 3 + 1},
      {"long exact", long_line, longer * 3, never},
      {"long partial tail", long_line, longer * 2 + io_block_size, never},
      {"long shrinking", long_line, longer * 4, longer * 2 - 7},
      {"empty", short_line, 0, never},
      {"shorter than a line", long_line, 1000, never},
  };
  for (const shape& s : shapes) {
    const std::vector<std::uint8_t> bytes = pattern(s.size);
    const std::size_t length = std::min(s.size, s.cut_to);
    const auto line = static_cast<std::size_t>(s.line_length);
    const std::size_t lines = std::min<std::size_t>(length / line, max_lines);
    const std::vector<std::uint8_t> expected(bytes.begin(),
                                             bytes.begin() + static_cast<long>(lines * line));
    for (kind k : {kind::regular, kind::reports_zero, kind::reports_a_page, kind::pipe}) {
      for (line_reader::mode how : {line_reader::mode::whole_lines, line_reader::mode::as_read}) {
        SCOPED_TRACE(std::string(s.name) + ", " + name_of(k) +
                     (how == line_reader::mode::as_read ? ", as read" : ", whole lines"));
        fake_input in(k, bytes, s.cut_to);
        const reading r = read_all(in, s.line_length, how);
        EXPECT_EQ(r.full_lines, lines);
        EXPECT_TRUE(r.whole == expected);
        // Reading stops at the line cap.
        EXPECT_EQ(r.ignored, std::min<std::size_t>(length, max_lines * line) - lines * line);
        // Only a file whose own size shows the cut has changed.
        EXPECT_EQ(r.changed, k == kind::regular && s.cut_to < s.size);
        EXPECT_LE(r.largest_piece, io_block_size);
        // The system copies to and from page-aligned buffers fastest.
        EXPECT_FALSE(r.off_a_page);
        if (how == line_reader::mode::whole_lines) {
          // Parts of lines go out ahead only for long lines that the size at
          // opening vouched for, and then only a cut leaves one unfinished.
          const bool vouched = k == kind::regular && line > io_block_size;
          if (!vouched) {
            EXPECT_FALSE(r.ahead);
          }
          if (!r.changed) {
            EXPECT_TRUE(r.all == expected);
          }
        } else {
          EXPECT_TRUE(std::equal(expected.begin(), expected.end(), r.all.begin()));
        }
      }
    }
  }
}

TEST(LineReaderTest, LineLengthZeroGivesTheCapOfEmptyLinesAndReadsNothing) {
  for (kind k : {kind::regular, kind::reports_zero, kind::pipe}) {
    SCOPED_TRACE(name_of(k));
    fake_input in(k, pattern(5000), SIZE_MAX);
    const reading r = read_all(in, 0, line_reader::mode::as_read);
    EXPECT_EQ(r.full_lines, static_cast<std::uint64_t>(max_lines));
    EXPECT_TRUE(r.all.empty());
  }
}

// A pipe delivering lines far longer than the block holds one line at a time:
// the reader gathers it in block-sized pieces and hands each out once.
TEST(LineReaderTest, LongLinesFromAPipeComeOutWholeAndInOrder) {
  const auto line = static_cast<std::int32_t>(io_block_size * 5 + 3);
  const std::vector<std::uint8_t> bytes = pattern(static_cast<std::size_t>(line) * 3 + 10);
  fake_input in(kind::pipe, bytes, SIZE_MAX);
  line_reader reader(in, line, line_reader::mode::whole_lines);
  std::vector<std::uint8_t> out;
  std::uint64_t lines_when_handed_out = 0;
  for (line_reader::piece p = reader.next(); p.size > 0; p = reader.next()) {
    // A line is complete before its first piece goes out.
    EXPECT_GE(reader.full_lines() * static_cast<std::uint64_t>(line), out.size() + p.size);
    lines_when_handed_out = reader.full_lines();
    out.insert(out.end(), p.data, p.data + p.size);
  }
  EXPECT_EQ(lines_when_handed_out, 3u);
  EXPECT_TRUE(std::equal(out.begin(), out.end(), bytes.begin()));
  EXPECT_EQ(out.size(), static_cast<std::size_t>(line) * 3);
}

}  // namespace
}  // namespace rawstretch
