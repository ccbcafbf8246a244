// SPDX-License-Identifier: MIT
#include "screen_update.h"

#include <gtest/gtest.h>

#include <string>

namespace rawstretch {
namespace {
// Compares the exact bytes screen_update returns with those expected, in tables of cases whose
// names are traced on failure. The cells built here take many bytes but one column each, so a
// width measured in bytes would lose an erase that is due. One table varies the size of the
// screen, the other keeps it at 4 by 4 and varies the first row drawn.
std::string palette_cell(int grey) {
  return "\x1b[38;5;" + std::to_string(grey) + "m\x1b[48;5;" + std::to_string(grey) +
         "m\xe2\x96\x80";
}

TEST(ScreenUpdate, ErasesAfterALineOnlyWhereItIsNarrowerThanTheScreen) {
  // Two columns wide in all, the closing reset taking none: full on a screen of 2 columns,
  // narrower than one of 3.
  const std::string cells = palette_cell(237) + palette_cell(250) + "\x1b[0m";
  const struct {
    const char* name;
    std::string screen;
    terminal_size size;
    std::string update;
  } rows[] = {
      {"a narrower line, then a full one: no erase after it, which would blank its last column",
       "ab\nabcd\n",
       {4, 2},
       "\x1b[H"
       "ab\x1b[K\r\n"
       "abcd"},
      {"rows below the last line: erased from the start of the next row",
       "ab\nabcd\n",
       {4, 3},
       "\x1b[H"
       "ab\x1b[K\r\n"
       "abcd\r\n\x1b[J"},
      {"cells of colour escapes and a three-byte block, one column each",
       cells + "\n" + cells + "\n",
       {2, 2},
       "\x1b[H" + cells + "\r\n" + cells},
      {"the same cells on a wider screen", cells + "\n", {3, 1}, "\x1b[H" + cells + "\x1b[K"},
      {"no line", "", {4, 2}, "\x1b[H\x1b[J"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(screen_update(r.screen, r.size), r.update);
  }
}

TEST(ScreenUpdate, FromARowTheRowsAboveLeftAsTheyAre) {
  const struct {
    const char* name;
    std::string screen;
    std::size_t first_row;
    std::string update;
  } rows[] = {
      {"from the third row", "\n\nab\nabcd\n", 2,
       "\x1b[3H"
       "ab\x1b[K\r\n"
       "abcd"},
      {"rows below erased", "\n\nab\n", 2,
       "\x1b[3H"
       "ab\x1b[K\r\n\x1b[J"},
      {"from the first: the whole screen", "ab\nabcd\nab\nabcd\n", 0,
       "\x1b[H"
       "ab\x1b[K\r\n"
       "abcd\r\n"
       "ab\x1b[K\r\n"
       "abcd"},
      {"from past the last line: the rest erased", "ab\n", 2, "\x1b[3H\x1b[J"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // first_row counts from 0 and the escape from 1, so 2 gives row 3. The column is left at its
    // default, which keeps the rows above from being touched at all.
    EXPECT_EQ(screen_update(r.screen, {4, 4}, r.first_row), r.update);
  }
}

}  // namespace
}  // namespace rawstretch
