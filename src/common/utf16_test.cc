// SPDX-License-Identifier: MIT
#include "utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace rawstretch {
namespace {

// Cuts `text` as write_text does and returns the pieces.
std::u16string cut(const std::u16string& text, std::size_t limit) {
  std::u16string pieces;
  for (std::size_t done = 0; done < text.size();) {
    const std::size_t n = utf16_piece_size(text.data() + done, text.size() - done, limit);
    pieces += text.substr(done, n) + u"|";
    done += n;
  }
  return pieces;
}

TEST(Utf16PieceSizeTest, NeverEndsAPieceBetweenTheHalvesOfAPair) {
  // U+1F600 is D83D DE00; 日 is one unit.
  EXPECT_EQ(cut(u"ab\U0001F600cd", 3), u"ab|\U0001F600c|d|");
  EXPECT_EQ(cut(u"a\U0001F600\U0001F600b", 2), u"a|\U0001F600|\U0001F600|b|");
  EXPECT_EQ(cut(u"\U0001F600\U0001F600", 3), u"\U0001F600|\U0001F600|");
  EXPECT_EQ(cut(u"日本語x", 2), u"日本|語x|");
}

TEST(Utf16PieceSizeTest, TextThatFitsIsOnePiece) {
  EXPECT_EQ(cut(u"ab\U0001F600", 4), u"ab\U0001F600|");
  EXPECT_EQ(utf16_piece_size(u"", 0, 4096), 0u);
  // A high surrogate at the very end is not followed by anything to keep.
  const std::u16string lone(u"ab\xD83D");
  EXPECT_EQ(utf16_piece_size(lone.data(), lone.size(), 3), 3u);
}

TEST(Utf16PieceSizeTest, PiecesOfTheConsoleSize) {
  // A pair straddling the 4,096-unit boundary goes whole into the second piece.
  const std::u16string text = std::u16string(4095, u'a') + u"\U0001F600";
  EXPECT_EQ(utf16_piece_size(text.data(), text.size(), 4096), 4095u);
  EXPECT_EQ(utf16_piece_size(text.data() + 4095, 2, 4096), 2u);
}

}  // namespace
}  // namespace rawstretch
