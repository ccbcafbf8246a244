// SPDX-License-Identifier: MIT
#include "tune_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rawstretch {
namespace {

// Short names for the actions the tables use most, so that a row stays on one line. For `low` and
// `high` the name says only which bound moves; the sign of the row's step gives the direction and
// its size the distance, so {low, -10} is the low bound ten down.
constexpr auto none = tune_action::none;
constexpr auto other = tune_action::other;
constexpr auto low = tune_action::move_low;
constexpr auto high = tune_action::move_high;
constexpr auto leave = tune_action::leave;
constexpr auto accept = tune_action::accept;

// Each row is one call of decode_key, which keeps nothing between calls. Action and length are
// read together: `none` with length 0 asks for more bytes, while `none` with a length above 0
// means those bytes are used up and give no key. So "\x1b[1;2" has length 0 while more may come
// and length 5 once nothing more does.
TEST(DecodeKey, SequencesGiveTheirActionsAndLengths) {
  const struct {
    std::string bytes;
    bool more_may_come;
    tune_action action;
    int step;
    // Bytes the first key uses, not the size of the input: "q\x1b[C" holds two keys and gives 1,
    // which leaves the arrow for the next call. A wrong length would make a caller read a
    // sequence's tail as characters.
    std::size_t length;
  } rows[] = {
      {"\x1b[C", true, low, 1, 3},  // Right
      {"\x1b[D", true, low, -1, 3},
      {"\x1b[A", true, high, 1, 3},  // Up
      {"\x1b[B", true, high, -1, 3},
      {"\x1bOC", true, low, 1, 3},  // application cursor keys
      {"\x1bOB", true, high, -1, 3},
      {"\x1b[1;2C", true, low, 10, 6},  // Shift (xterm)
      {"\x1b[1;2D", true, low, -10, 6},
      {"\x1b[1;2A", true, high, 10, 6},
      {"\x1b[1;2B", true, high, -10, 6},
      {"\x1b[1;6D", true, low, -10, 6},  // Ctrl+Shift: Shift counts
      {"\x1b[1;5C", true, low, 1, 6},    // Ctrl alone: by 1
      {"\x1b[c", true, low, 10, 3},      // Shift (rxvt)
      {"\x1b[b", true, high, -10, 3},
      {"\x1b[5~", true, high, 10, 4},   // PgUp
      {"\x1b[6~", true, high, -10, 4},  // PgDn
      {"\r", true, accept, 0, 1},
      {"\n", true, accept, 0, 1},
      {"\x1bOM", true, accept, 0, 3},  // keypad Enter
      {"a", true, tune_action::suggested, 0, 1},
      {"s", true, tune_action::swap, 0, 1},
      {"p", true, tune_action::preset, 0, 1},
      {"c", true, tune_action::clipping, 0, 1},
      {"B", true, tune_action::before_after, 0, 1},
      {"l", true, tune_action::log_counts, 0, 1},
      {"z", true, tune_action::zoom, 0, 1},
      {"Z", true, tune_action::zoom, 0, 1},
      {"[", true, tune_action::low_here, 0, 1},
      {"]", true, tune_action::high_here, 0, 1},
      {"?", true, tune_action::help, 0, 1},
      {"q", true, leave, 0, 1},
      {"Q", true, leave, 0, 1},
      {"\x03", true, leave, 0, 1},                 // Ctrl-C
      {"\x1a", true, tune_action::suspend, 0, 1},  // Ctrl-Z
      {"\x1b", false, leave, 0, 1},                // Esc, nothing after it in time
      {"\x1b", true, none, 0, 0},                  // Esc, perhaps the start of a sequence
      {"\x1b[1;2", true, none, 0, 0},
      {"\x1b[1;2", false, none, 0, 5},                            // cut short: skipped
      {"\x1b[3~", true, other, 0, 4},                             // Delete: no action of its own
      {"\x1b[1;2H", true, other, 0, 6},                           // Shift+Home
      {"\x1bOP", true, other, 0, 3},                              // F1
      {"\x1b[15;5~", true, other, 0, 7},                          // Ctrl+F5
      {"\x1b[201~", true, none, 0, 6},                            // a paste's end marker alone
      {"\x1b[5;;2A", true, none, 0, 7},                           // malformed
      {"\x1b[" + std::string(40, '1') + "~", true, none, 0, 43},  // longer than any key's
      {"\x1bx", true, other, 0, 2},                               // Alt+x
      {"\x1b\x1b[A", true, none, 0, 1},  // Alt+Up (rxvt): the Esc dropped, then Up
      {"x", true, other, 0, 1},
      {" ", true, other, 0, 1},
      {"\xc3\xa9", true, other, 0, 1},    // a byte of a UTF-8 character
      {"\x1b[M", true, none, 0, 0},       // an older mouse report, its bytes to come
      {"\x1b[M !", false, none, 0, 5},    // cut short: skipped
      {"\x1b[<0;1", true, none, 0, 0},    // an SGR mouse report to be finished
      {"\x1b[C\x1b[D", true, low, 1, 3},  // one key at a time
      {"q\x1b[C", true, leave, 0, 1},
  };
  for (const auto& r : rows) {
    // PrintToString escapes the control bytes, so a failure names the sequence without sending it
    // raw to the terminal. The suffix tells apart rows that differ only in `more_may_come`, such
    // as the two for a lone Esc.
    SCOPED_TRACE(testing::PrintToString(r.bytes) + (r.more_may_come ? " (more may come)" : ""));
    const decoded_key d = decode_key(r.bytes, r.more_may_come);
    EXPECT_EQ(d.key.action, r.action);
    EXPECT_EQ(d.key.step, r.step);
    EXPECT_EQ(d.length, r.length);
  }
}

// SGR reports hold decimal numbers counted from 1: "\x1b[<32;12;7M" is button 0 plus 32 for a
// move, at cell (11, 6). In the older form each of the three bytes is 32 too high: in "\x1b[M@+&",
// '@' (64) gives 32, a move with the left button, '+' (43) gives 11 and so column 10, and '&' (38)
// gives 6 and so row 5. The highest byte, 255, thus reaches column 222.
TEST(DecodeKey, MouseReportsGiveTheLeftButtonsActionsWhereTheyHappen) {
  const auto press = tune_action::press;
  const auto drag = tune_action::drag;
  const auto release = tune_action::release;
  const auto hover = tune_action::hover;
  const struct {
    std::string bytes;
    tune_action action;
    // Cells counted from 0. Rows that expect `none` expect 0, 0 as well, even where the report
    // names a cell, so a skipped report must leave no position behind.
    int column, row;
    std::size_t length;
  } rows[] = {
      {"\x1b[<0;1;1M", press, 0, 0, 9},  // SGR: from 1 at the top left
      {"\x1b[<0;80;24M", press, 79, 23, 11},
      {"\x1b[<32;12;7M", drag, 11, 6, 11},    // moved with the left button down
      {"\x1b[<0;12;7m", release, 11, 6, 10},  // released
      {"\x1b[<4;3;2M", press, 2, 1, 9},       // with Shift (or Alt, Ctrl): the same
      {"\x1b[<48;3;2M", drag, 2, 1, 10},
      {"\x1b[<0;1000;300M", press, 999, 299, 14},  // beyond the older form's 223
      {"\x1b[<2;3;2M", none, 0, 0, 9},             // the right button
      {"\x1b[<2;3;2m", none, 0, 0, 9},
      {"\x1b[<1;3;2M", none, 0, 0, 9},     // the middle one
      {"\x1b[<34;3;2M", hover, 2, 1, 10},  // moved with the right one down
      {"\x1b[<35;3;2M", hover, 2, 1, 10},  // moved with no button down
      {"\x1b[<39;3;2M", hover, 2, 1, 10},  // the same with Shift
      {"\x1b[<64;3;2M", none, 0, 0, 10},   // the wheel
      {"\x1b[<65;3;2M", none, 0, 0, 10},
      {"\x1b[<0;0;2M", none, 0, 0, 9},  // outside the screen
      {"\x1b[<0;3M", none, 0, 0, 7},    // malformed
      {"\x1b[<0;3;2;1M", none, 0, 0, 11},
      {"\x1b[<;3;2M", none, 0, 0, 8},
      {"\x1b[<0;3;2~", none, 0, 0, 9},
      {"\x1b[<0;1234567;2M", none, 0, 0, 15},
      {"\x1b[M !!", press, 0, 0, 6},  // the older form: each byte less 32
      {"\x1b[M@+&", drag, 10, 5, 6},
      {"\x1b[M#+&", release, 10, 5, 6},       // a release names no button
      {"\x1b[MC+&", hover, 10, 5, 6},         // moved with no button down
      {"\x1b[M\"+&", none, 0, 0, 6},          // the right button
      {"\x1b[M`+&", none, 0, 0, 6},           // the wheel
      {"\x1b[M\xff\xff\xff", none, 0, 0, 6},  // buttons beyond the wheel's
      {"\x1b[M \xff\xfe", press, 222, 221, 6},
      {"\x1b[M \x05!", none, 0, 0, 6},  // no such column: skipped
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.bytes));
    // Every row is a complete report, so it has to be decoded or skipped at once even though more
    // bytes may come; a length of 0 would be a failure here.
    const decoded_key d = decode_key(r.bytes, true);
    EXPECT_EQ(d.key.action, r.action);
    EXPECT_EQ(d.key.column, r.column);
    EXPECT_EQ(d.key.row, r.row);
    EXPECT_EQ(d.length, r.length);
  }
}

// The keys a key_stream gives for `pieces` added one after another, with
// every key taken after each piece; an empty piece stands for a wait in
// which nothing more came.
std::vector<tune_key> keys_of(const std::vector<std::string>& pieces) {
  // A new stream for each call, so that an unfinished paste or a dropped sequence from one case
  // cannot reach the next.
  key_stream stream;
  std::vector<tune_key> keys;
  for (const std::string& piece : pieces) {
    // An empty piece adds no bytes, but it makes the loop below call next() with `more_may_come`
    // false, which turns a held lone Esc into `leave`. The loop runs until next() gives nothing,
    // because one piece may hold several keys.
    stream.add(piece);
    while (const std::optional<tune_key> key = stream.next(!piece.empty())) keys.push_back(*key);
  }
  return keys;
}

// Turns keys into text, since tune_key has no comparison of its own and a failed match then prints
// both lists. {low, 10} becomes "2:10 " and a press at (4, 2) becomes "17:0@4,2 "; the first
// number is the action's place in the enum.
std::string shown(const std::vector<tune_key>& keys) {
  std::string text;
  for (const tune_key& k : keys) {
    text += std::to_string(static_cast<int>(k.action)) + ":" + std::to_string(k.step);
    // The cell (0, 0) is left out, as it is also the default of keys that have no position. A
    // press at the top left therefore shows as "17:0 ".
    if (k.column != 0 || k.row != 0) {
      text += "@" + std::to_string(k.column) + "," + std::to_string(k.row);
    }
    text += " ";
  }
  return text;
}

// Covers what decode_key alone cannot: state kept from one read to the next. In {"\x1b", "", "[D"}
// the wait makes the Esc a key, so the bytes after it are the characters '[' and 'D'. Inside a
// paste the same wait gives no key, and the held Esc may still begin the end marker.
TEST(KeyStream, KeysSplitAcrossReadsPastesAndOverlongSequences) {
  // 42 bytes, above max_sequence, and with no final byte, so the stream has to start dropping
  // before it sees the end. That is why the first "q" after it only ends the sequence and the
  // second one leaves.
  const std::string long_sequence = "\x1b[" + std::string(40, '1');
  const struct {
    const char* name;
    std::vector<std::string> pieces;  // "": a wait in which nothing came
    // Fields not given take their defaults: {low, 10} has column and row 0. Positions need all
    // four, as in {press, 0, 4, 2}.
    std::vector<tune_key> keys;
  } rows[] = {
      {"a sequence in two reads", {"\x1b[1;", "2C"}, {{low, 10}}},
      {"Esc, then the rest of its sequence", {"\x1b", "[D"}, {{low, -1}}},
      {"a lone Esc once nothing more comes",
       {"\x1b", "", "[D"},
       {{leave, 0}, {tune_action::low_here}, {other}}},
      {"a begun sequence waits for its end, not a time", {"\x1b[", "", "A"}, {{high, 1}}},
      {"pasted keys are no keys", {"\x1b[200~q\r\x1a\033as\x1b[A\x1b[201~\x1b[C"}, {{low, 1}}},
      {"Ctrl-C leaves inside a paste, whose end never came",
       {"\x1b[200~q\r\x1a\x1b", "", "a\x03"},
       {{leave, 0}}},
      {"after the Ctrl-C, what follows is keys again",
       {"\x1b[200~x\x03\x1b[C"},
       {{leave, 0}, {low, 1}}},
      {"a paste in pieces, its markers split",
       {"\x1b[2", "00~q", "\r\x1b", "", "[201", "x\x1b[20", "", "1~\x1b[D"},
       {{low, -1}}},
      {"an end marker alone is nothing", {"\x1b[201~s"}, {{tune_action::swap, 0}}},
      {"past the longest sequence: dropped up to its final byte, which is no key",
       {long_sequence, "", "q", "q"},
       {{leave, 0}}},
      {"a dropped sequence ends at the next Esc", {long_sequence + "\x1b[C"}, {{low, 1}}},
      {"Ctrl-Z", {"\x1ax"}, {{tune_action::suspend, 0}, {other}}},
      {"Esc before an arrow (Alt+Up in rxvt): the arrow, not its letters",
       {"\x1b\x1b[A", "\x1b\x1b[C"},
       {{high, 1}, {low, 1}}},
      {"two Escs: the second leaves once nothing follows", {"\x1b\x1b", ""}, {{leave, 0}}},
      {"a mouse report in pieces, then one in a paste",
       {"\x1b[<0;", "5;", "", "3M\x1b[M", " !", "", "!\x1b[200~\x1b[<0;9;9M\x1b[201~"},
       {{tune_action::press, 0, 4, 2}, {tune_action::press, 0, 0, 0}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // One comparison checks order, number, steps and cells, so an extra key fails as surely as a
    // missing one.
    EXPECT_EQ(shown(keys_of(r.pieces)), shown(r.keys));
  }
}

TEST(KeyStream, TheSameKeysWhereverTheBytesAreSplit) {
  // One input that passes through each mode of the stream: plain keys, a paste holding characters
  // that would otherwise be keys, and a sequence of 53 bytes that is dropped along with its final
  // 'A'. The mouse reports of both forms follow it to show that decoding recovers.
  const std::string bytes = "\x1b[1;2Ca\x1b[200~q\x1b[1~\r\x1b[201~\x1b[" + std::string(50, ';') +
                            "A\x1bOB\x1b[<0;7;3M\x1b[<32;8;3M\x1b[M#(#\x1b[5~s\r";
  const std::string whole = shown(keys_of({bytes}));
  // The uncut result is checked against a written list first; otherwise the comparisons below
  // could agree on the same wrong keys.
  EXPECT_EQ(whole, shown({{low, 10},
                          {tune_action::suggested, 0},
                          {high, -1},
                          {tune_action::press, 0, 6, 2},
                          {tune_action::drag, 0, 7, 2},
                          {tune_action::release, 0, 7, 2},
                          {high, 10},
                          {tune_action::swap, 0},
                          {accept, 0}}));
  // Starts at 1 and stops before the size so that neither piece is empty: keys_of would take an
  // empty piece for a wait, and an Esc held at that moment would become a key.
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(shown(keys_of({bytes.substr(0, cut), bytes.substr(cut)})), whole);
  }
  std::vector<std::string> one_by_one;
  // Makes a string of one character from each byte. No piece is empty, so even an Esc that arrives
  // alone waits for its sequence.
  for (char c : bytes) one_by_one.emplace_back(1, c);
  EXPECT_EQ(shown(keys_of(one_by_one)), whole);
}

TEST(KeyStream, HoldsFewBytesOfAnEndlessSequenceOrPaste) {
  for (const std::string start : {"\x1b[", "\x1b[200~"}) {
    SCOPED_TRACE(testing::PrintToString(start));
    key_stream stream;
    stream.add(start);
    EXPECT_FALSE(stream.next(true).has_value());
    for (int i = 0; i < 100000; ++i) {
      // A ';' is neither a final byte nor, in a paste, Ctrl-C or the start of the end marker, so
      // neither input ever ends. Each piece of 64 bytes is already twice max_sequence.
      stream.add(std::string(64, ';'));
      ASSERT_FALSE(stream.next(true).has_value());
      // Measured after next(), which is what discards bytes; straight after add() a whole read may
      // be held. ASSERT ends the test at the first failure instead of repeating it up to 100000
      // times.
      ASSERT_LE(stream.held(), max_sequence);
    }
  }
}

// Arrow and page keys carry no character and are known by their key code, while letters are known
// by what they type: key 0x43 with U'\x03' is Ctrl-C. Shift alone and Home both have character 0,
// yet the first is `none` and the second `other`, so only Home would close the help.
TEST(DecodeConsoleKey, KeyRecordsGiveTheSameActionsAsTheTerminal) {
  const struct {
    unsigned key_code;
    char32_t character;
    bool shift;
    tune_action action;
    int step;
  } rows[] = {
      {virtual_key::right, 0, false, low, 1},
      {virtual_key::left, 0, true, low, -10},
      {virtual_key::up, 0, false, high, 1},
      {virtual_key::down, 0, true, high, -10},
      {virtual_key::page_up, 0, false, high, 10},
      {virtual_key::page_down, 0, false, high, -10},
      {virtual_key::enter, U'\r', false, accept, 0},
      {virtual_key::escape, U'\x1b', false, leave, 0},
      {0x43, U'\x03', false, leave, 0},  // Ctrl-C, processed input off
      {0x51, U'q', false, leave, 0},
      {0x41, U'A', true, tune_action::suggested, 0},
      {0x53, U's', false, tune_action::swap, 0},
      {0x50, U'p', false, tune_action::preset, 0},
      {0xBF, U'?', true, tune_action::help, 0},
      {0x10, 0, true, none, 0},    // Shift alone
      {0x11, 0, false, none, 0},   // Ctrl alone
      {0x24, 0, false, other, 0},  // Home: no action of its own
      {0x20, U' ', false, other, 0},
      {0x58, U'x', false, other, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.key_code);
    const tune_key key = decode_console_key(r.key_code, r.character, r.shift);
    EXPECT_EQ(key.action, r.action);
    EXPECT_EQ(key.step, r.step);
  }
}

// A record gives the buttons' state, not which one changed, so `left_was_down` settles it: left
// down with no flags is a press if it was up before, and nothing if it was down already, as when
// the right button is released. A double click is a press even when the left button was down
// before. A move counts as a drag only if the press was seen, else as hover.
TEST(DecodeConsoleMouse, MouseRecordsGiveTheLeftButtonsActions) {
  constexpr unsigned left = console_mouse::left_button;
  constexpr unsigned right = 0x0002;  // RIGHTMOST_BUTTON_PRESSED
  // Has the same value as `left`, but belongs in the flags argument. The rows for a plain press
  // (left, 0) and a plain move (0, moved) would catch the two arguments being exchanged.
  constexpr unsigned moved = console_mouse::moved;
  const struct {
    const char* name;
    unsigned buttons, flags;
    int column, row;
    bool left_was_down;
    tune_action action;
  } rows[] = {
      {"the left button pressed", left, 0, 4, 2, false, tune_action::press},
      {"with the right one down too", left | right, 0, 4, 2, false, tune_action::press},
      {"moved with it down", left, moved, 5, 2, true, tune_action::drag},
      {"released", 0, 0, 5, 2, true, tune_action::release},
      {"released with the right one still down", right, 0, 5, 2, true, tune_action::release},
      {"a double click's second press", left, console_mouse::double_click, 5, 2, true,
       tune_action::press},
      {"moved without it", 0, moved, 5, 2, false, tune_action::hover},
      {"moved with it down from outside the window", left, moved, 5, 2, false, tune_action::hover},
      {"moved with the right one down", right, moved, 5, 2, false, tune_action::hover},
      {"the right button", right, 0, 5, 2, false, none},
      {"the right one released, the left still down", left, 0, 5, 2, true, none},
      {"the wheel", 0x00780000, console_mouse::wheeled, 5, 2, false, none},
      {"the wheel with the left button down", left, console_mouse::wheeled, 5, 2, true, none},
      {"above the window", left, 0, 5, -1, false, none},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const tune_key key = decode_console_mouse(r.buttons, r.flags, r.column, r.row, r.left_was_down);
    EXPECT_EQ(key.action, r.action);
    // A record that is no key must not pass on its cell: the press at row -1, above the window,
    // has to give 0, 0.
    EXPECT_EQ(key.column, r.action == none ? 0 : r.column);
    EXPECT_EQ(key.row, r.action == none ? 0 : r.row);
  }
}

}  // namespace
}  // namespace rawstretch
