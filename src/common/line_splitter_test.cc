// SPDX-License-Identifier: MIT
#include "line_splitter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rawstretch {
namespace {

// Writes down each call: "W<count>@<offset>" for whole lines, "P<at>+<size>@<offset>"
// for a line's part, "E" for its end; offsets into the image added.
class recording_sink final : public line_sink {
 public:
  explicit recording_sink(const std::uint8_t* image) : image_(image) {}
  void whole_lines(const std::uint8_t* data, std::size_t count) override {
    // The offset shows that the sink was given the caller's own bytes: a pointer into a copy would
    // not match the expected calls.
    say("W" + std::to_string(count) + "@" + std::to_string(data - image_));
  }
  void line_part(const std::uint8_t* data, std::size_t size, std::uint64_t at) override {
    say("P" + std::to_string(at) + "+" + std::to_string(size) + "@" +
        std::to_string(data - image_));
  }
  void line_end() override { say("E"); }
  const std::string& calls() const { return calls_; }

 private:
  void say(const std::string& call) { calls_ += (calls_.empty() ? "" : " ") + call; }
  const std::uint8_t* image_;
  std::string calls_;
};

// In the case {4, {3, 9}}, the first piece leaves 3 bytes of a line. The second adds the missing
// byte, which ends that line, and its other 8 bytes go on as two whole lines from offset 4.
TEST(LineSplitter, WholeLinesTogetherWhereTheyLieASplitLineByPartsThenItsEnd) {
  const struct {
    std::uint64_t line_length;
    std::vector<std::size_t> pieces;
    const char* calls;
  } cases[] = {
      {4, {8}, "W2@0"},
      {4, {4, 4}, "W1@0 W1@4"},
      {4, {10}, "W2@0 P0+2@8"},  // the last line unfinished: no end
      {4, {2, 2, 4}, "P0+2@0 P2+2@2 E W1@4"},
      {4, {3, 9}, "P0+3@0 P3+1@3 E W2@4"},
      {4, {3, 6}, "P0+3@0 P3+1@3 E W1@4 P0+1@8"},
      {4, {3, 1, 5}, "P0+3@0 P3+1@3 E W1@4 P0+1@8"},
      {5, {1, 1, 1, 1, 1}, "P0+1@0 P1+1@1 P2+1@2 P3+1@3 P4+1@4 E"},
      {1, {5, 0, 2}, "W5@0 W2@5"},
      {3, {0}, ""},
      {0, {4, 1}, ""},  // lines of no bytes: none
  };
  for (const auto& c : cases) {
    std::size_t total = 0;
    for (const std::size_t piece : c.pieces) total += piece;
    // One byte more than the pieces hold, so that data() points at real storage even for a total
    // of 0. The bytes can all stay zero, since the sinks record offsets and sizes, not contents.
    const std::vector<std::uint8_t> image(total + 1);
    recording_sink first(image.data());
    recording_sink second(image.data());
    line_splitter splitter(c.line_length);
    std::size_t at = 0;
    for (const std::size_t piece : c.pieces) {
      // Two sinks, to show that each hears the full sequence of calls.
      splitter.add(image.data() + at, piece, {&first, &second});
      at += piece;
    }
    SCOPED_TRACE(c.calls);
    EXPECT_EQ(first.calls(), c.calls);
    EXPECT_EQ(second.calls(), c.calls);
    // A length of 0 leaves position() at 0 and must not reach the remainder. Elsewhere the
    // unfinished line is what is left over: 9 bytes in lines of 4 leave 1.
    EXPECT_EQ(splitter.position(), c.line_length == 0 ? 0 : total % c.line_length);
  }
}

}  // namespace
}  // namespace rawstretch
