// SPDX-License-Identifier: MIT
#include "terminal_replies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "recorded_replies.h"

namespace rawstretch {
namespace {

// What real terminals answered to graphics_queries() in windows of their
// default sizes (recorded_replies.h), and what the reader must find in it.
struct recording {
  const char* terminal;
  std::string replies;
  bool sixel;
  // Stands for both kitty_replied and kitty_graphics: in these recordings kitty's query is
  // answered with OK or not at all.
  bool kitty;
  // Empty where no success came for item 1 of XTSMGRAPHICS.
  std::optional<int> registers;
  std::optional<pixel_size> geometry;
  // Width first, though the terminal sends the height first: CSI 6 ; 18 ; 9 t is read as
  // pixel_size{9, 18}.
  std::optional<pixel_size> cell;
  std::optional<pixel_size> window;
  std::optional<std::string> version;
};

// Filled by position: name, bytes, sixel, kitty, registers, geometry, cell, window, version. The
// three sizes share a type, so two of them swapped would still compile.
const recording recordings[] = {
    {"xterm 379 -ti vt340", test::recorded::xterm_vt340, true, false, 1024, pixel_size{480, 312},
     std::nullopt, std::nullopt, "XTerm(379)"},
    {"xterm 379 -ti vt340, numColorRegisters 256", test::recorded::xterm_vt340_256, true, false,
     256, pixel_size{480, 312}, std::nullopt, std::nullopt, "XTerm(379)"},
    {"xterm 379 as a VT420, its default (no sixel)", test::recorded::xterm_vt420, false, false,
     std::nullopt, std::nullopt, std::nullopt, std::nullopt, "XTerm(379)"},
    // mlterm answers the geometry query as a failure of item 1.
    {"mlterm 3.9.0", test::recorded::mlterm, true, false, 1024, std::nullopt, pixel_size{10, 19},
     pixel_size{800, 456}, std::nullopt},
    {"kitty 0.26.5", test::recorded::kitty, false, true, std::nullopt, std::nullopt,
     pixel_size{9, 18}, pixel_size{639, 396}, "kitty(0.26.5)"},
};

// Needs a reader that has had the whole batch, since it expects DA1 to have answered. A
// recording's empty optional is checked too: the reader must not have found a value there.
void expect_replies(const terminal_replies& got, const recording& r) {
  EXPECT_TRUE(got.device_attributes);
  EXPECT_EQ(got.sixel, r.sixel);
  EXPECT_EQ(got.kitty_graphics, r.kitty);
  EXPECT_EQ(got.kitty_replied, r.kitty);
  EXPECT_EQ(got.colour_registers, r.registers);
  // pixel_size has no operator==, so the sizes are compared by field. Once has_value() agrees, !a
  // means that both are empty, and neither is dereferenced then.
  const auto same = [](const std::optional<pixel_size>& a, const std::optional<pixel_size>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->width == b->width && a->height == b->height));
  };
  // EXPECT_TRUE would print no more than "false" for the lambda, hence the label.
  EXPECT_TRUE(same(got.sixel_geometry, r.geometry)) << "sixel geometry";
  EXPECT_TRUE(same(got.cell_size, r.cell)) << "cell size";
  EXPECT_TRUE(same(got.window_size, r.window)) << "window size";
  EXPECT_EQ(got.version, r.version);
}

TEST(ReplyReader, RecordedRepliesOfRealTerminals) {
  for (const recording& r : recordings) {
    SCOPED_TRACE(r.terminal);
    reply_reader reader;
    reader.add(r.replies);
    EXPECT_TRUE(reader.complete());
    reader.finish();
    // With the batch complete, finish() hands on whatever is still held as keys, so an empty
    // string also shows that no byte of a reply was left over.
    EXPECT_EQ(reader.take_keys(), "");
    expect_replies(reader.replies(), r);
  }
}

TEST(ReplyReader, RepliesSplitAtEveryByte) {
  for (const recording& r : recordings) {
    // From 1 to size - 1, so neither part is empty and the first always lacks at least the final c
    // of DA1.
    for (std::size_t split = 1; split < r.replies.size(); ++split) {
      SCOPED_TRACE(testing::Message() << r.terminal << ", split at " << split);
      reply_reader reader;
      reader.add(r.replies.substr(0, split));
      EXPECT_FALSE(reader.complete());  // DA1 comes last
      // The start of a reply is held, not counted as keys, and taking the keys must not disturb
      // it: the second part still completes it.
      EXPECT_EQ(reader.take_keys(), "");
      reader.add(r.replies.substr(split));
      EXPECT_TRUE(reader.complete());
      reader.finish();
      EXPECT_EQ(reader.take_keys(), "");
      expect_replies(reader.replies(), r);
    }
    SCOPED_TRACE(testing::Message() << r.terminal << ", a byte at a time");
    reply_reader reader;
    // Here every change of the reader's state falls between two calls of add(), so nothing may
    // depend on seeing two bytes together.
    for (const char c : r.replies) reader.add(std::string(1, c));
    EXPECT_EQ(reader.take_keys(), "");
    expect_replies(reader.replies(), r);
  }
}

// The replies of a recording, each whole, in order.
std::vector<std::string> replies_of(const std::string& text) {
  // Expects whole replies back to back, as the recordings are, each starting with ESC and the byte
  // that tells its kind.
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = 0;
    if (text[at + 1] == '[') {
      // The parameters hold digits, '?' and ';', so the first c, S or t is the final byte. The 1
      // added keeps it in the reply.
      end = text.find_first_of("cSt", at + 2) + 1;
    } else {
      // The kitty and XTVERSION replies run to ESC \, and the 2 added keeps both of its bytes.
      end = text.find("\x1b\\", at) + 2;
    }
    out.push_back(text.substr(at, end - at));
    at = end;
  }
  return out;
}

TEST(ReplyReader, KeysAmongTheRepliesKeptInOrder) {
  // Several of these begin as a reply does. Alt+_ is held as the start of an APC until the next
  // byte, the ESC of what follows, is found not to be G; then the two bytes are released and that
  // ESC is read afresh.
  const std::string keys[] = {
      "q",
      "\x1b[A",         // Up
      "\x1b[<0;12;5M",  // a mouse press (SGR)
      "\x1b[1;5C",      // Ctrl+Right
      "\x1b[15~",       // F5
      "\x1bx",          // Alt+x
      "\x1b\x1b[D",     // Alt+Left (rxvt)
      "\xc4\x9b",       // a UTF-8 letter whose second byte is C1's CSI
      "\x1bO",          // Alt+O, or the start of SS3
      "\x1b_",          // Alt+_
      "\x1bP",          // Alt+P
      "\r",
  };
  for (const recording& r : recordings) {
    const std::vector<std::string> parts = replies_of(r.replies);
    for (const std::string& key : keys) {
      // At 0 both copies of the key stand together ahead of the first reply, so the key is also
      // tested followed by itself.
      for (std::size_t before = 0; before < parts.size(); ++before) {
        SCOPED_TRACE(testing::Message() << r.terminal << ", " << testing::PrintToString(key)
                                        << " before reply " << before);
        // The key before reply `before`, and again at the very start.
        std::string text = key;
        for (std::size_t p = 0; p < parts.size(); ++p) {
          if (p == before) text += key;
          text += parts[p];
        }
        // Split at 0, everything comes in one read. At 1, a key that starts with ESC leaves that
        // ESC held alone between the reads. The middle cuts wherever it falls, often inside a
        // reply.
        for (const std::size_t split : {std::size_t{0}, std::size_t{1}, text.size() / 2}) {
          reply_reader reader;
          reader.add(text.substr(0, split));
          // Taken between the reads and joined below: what is held stays in the reader and comes
          // out later, so the order is kept.
          std::string got = reader.take_keys();
          reader.add(text.substr(split));
          reader.finish();
          got += reader.take_keys();
          EXPECT_EQ(got, key + key);
          expect_replies(reader.replies(), r);
        }
      }
    }
  }
}

TEST(ReplyReader, KeysAfterTheBatchAndALoneEscAtTheEnd) {
  reply_reader reader;
  // The empty parameter after "62;" is left out, so the attributes are just 62 and sixel stays
  // false until the later reply.
  reader.add(
      "\x1b[?62;c"
      "ab\x1b");
  EXPECT_TRUE(reader.complete());
  EXPECT_EQ(reader.take_keys(), "ab");  // the Esc may start a sequence: held
  reader.add("[B");
  EXPECT_EQ(reader.take_keys(), "\x1b[B");
  EXPECT_FALSE(reader.holds_lone_escape());
  reader.add("\x1b");
  EXPECT_TRUE(reader.holds_lone_escape());
  // The batch is complete, so the held Esc is released as a key.
  reader.finish();
  EXPECT_FALSE(reader.holds_lone_escape());
  EXPECT_EQ(reader.take_keys(), "\x1b");
  // It reads on after finish(): a reply that comes late is still no key.
  reader.add("\x1b[?62;4cq\x1b[");
  // ESC [ is held, which is more than a lone Esc, so the reader is past that state though it still
  // holds a sequence.
  EXPECT_FALSE(reader.holds_lone_escape());
  EXPECT_EQ(reader.take_keys(), "q");
  // The later DA1 replaces the first one's attributes, and its 4 turns sixel on.
  EXPECT_TRUE(reader.replies().sixel);
}

TEST(ReplyReader, SilenceGivesNothing) {
  reply_reader reader;
  EXPECT_FALSE(reader.complete());
  reader.finish();
  EXPECT_EQ(reader.take_keys(), "");
  const terminal_replies& r = reader.replies();
  EXPECT_FALSE(r.device_attributes);
  EXPECT_FALSE(r.sixel);
  EXPECT_FALSE(r.kitty_replied);
  EXPECT_FALSE(r.colour_registers);
  EXPECT_FALSE(r.cell_size);
  EXPECT_FALSE(r.version);
}

// In each row the keys equal the bytes: what is refused as a reply must come out whole and in
// order, even if it was released in pieces.
TEST(ReplyReader, WhatIsNoReplyBecomesKeys) {
  const struct {
    const char* what;
    std::string bytes;
    std::string keys;  // after finish()
  } rows[] = {
      {"an APC that is not kitty's", "\x1b_Xabc\x1b\\", "\x1b_Xabc\x1b\\"},
      {"a DCS that is not XTVERSION's", "\x1bPq#0\x1b\\", "\x1bPq#0\x1b\\"},
      {"an Esc inside an APC", "\x1b_Gi=31\x1b[A", "\x1b_Gi=31\x1b[A"},
      {"an endless APC", "\x1b_G" + std::string(600, 'a'), "\x1b_G" + std::string(600, 'a')},
      {"an endless CSI", "\x1b[" + std::string(600, '1'), "\x1b[" + std::string(600, '1')},
      {"DA2 (not asked for)", "\x1b[>41;379;0c", "\x1b[>41;379;0c"},
      {"a report of the cursor (not asked for)", "\x1b[12;5R", "\x1b[12;5R"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    reply_reader reader;
    reader.add(r.bytes);
    // DA1 has not answered, so finish() would drop a longer sequence still held. Getting all the
    // bytes back shows that they had been released before.
    reader.finish();
    EXPECT_EQ(reader.take_keys(), r.keys);
    // DA2 ends in c as DA1 does, but has '>' where DA1 has '?', and must not complete the batch.
    EXPECT_FALSE(reader.complete());
    EXPECT_FALSE(reader.replies().kitty_replied);
  }
}

// A reply cut off (the terminal sent half of it, then nothing) is dropped:
// the key typed after it, after a stall or at once, is taken whole.
TEST(ReplyReader, AReplyCutOffIsDroppedAndTheKeyAfterItKept) {
  const struct {
    const char* what;
    std::string bytes;
    bool stall;  // nothing more within a key's time after `bytes`
    // Includes the "q" added after `bytes`.
    std::string keys;
  } rows[] = {
      {"DA1 cut off", "\x1b[?62;", true, "q"},
      {"DA1 cut off, q at once", "\x1b[?62;", false, "q"},
      {"XTSMGRAPHICS cut off, q at once", "\x1b[?2;0;480", false, "q"},
      {"the cell size cut off", "\x1b[6;17", true, "q"},
      {"the kitty reply cut off", "\x1b_Gi=31;O", true, "q"},
      {"XTVERSION cut off", "\x1bP>|XTer", true, "q"},
      {"CSI alone", "\x1b[", true, "q"},
      {"a control byte breaks DA1", "\x1b[?6\x03", false, "\x03q"},
      {"a letter breaks DA1", "\x1b[?6x2", false, "x2q"},
      {"a lone Esc is the Esc key", "\x1b", true, "\x1bq"},
      // No reply starts so: handed on at once, for the keys to join with
      // the rest of its sequence.
      {"a key's sequence split across reads", "\x1b[1;", true, "\x1b[1;q"},
      {"a mouse report split across reads", "\x1b[<0;1", true, "\x1b[<0;1q"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    reply_reader reader;
    reader.add(r.bytes);
    // Rows without a stall begin with CSI ?, which q itself breaks off. After CSI 6 ; 17 a q would
    // be a final byte, and the whole would come out as a key, so that row needs the stall.
    if (r.stall) reader.drop_stalled();
    reader.add("q");
    EXPECT_FALSE(reader.holds_sequence());
    EXPECT_EQ(reader.take_keys(), r.keys);
    // A whole reply after it is still read as one.
    reader.add("\x1b[?62;4c");
    EXPECT_TRUE(reader.complete());
    EXPECT_TRUE(reader.replies().sixel);
    EXPECT_EQ(reader.take_keys(), "");
  }
}

// At the deadline a reply cut off is dropped, and a lone Esc is a key.
TEST(ReplyReader, FinishAtTheDeadlineDropsAReplyCutOff) {
  for (const std::string cut : {"\x1b[?63;1", "\x1b_Gi=31;O", "\x1b[4;456"}) {
    SCOPED_TRACE(testing::PrintToString(cut));
    reply_reader reader;
    // The "a" is a key as soon as it is read, so dropping the sequence after it must not take it
    // along.
    reader.add("a" + cut);
    reader.finish();
    EXPECT_EQ(reader.take_keys(), "a");
    EXPECT_FALSE(reader.complete());
  }
  reply_reader reader;
  reader.add("\x1b");
  reader.finish();
  EXPECT_EQ(reader.take_keys(), "\x1b");
}

// The end of the batch found in what the terminal sends, split anywhere,
// and nothing after it taken.
TEST(BatchEndWatch, StopsJustAfterTheReplyToDeviceAttributes) {
  for (const recording& r : recordings) {
    // Keys stand on both sides of the replies: those before must not end the watch, and "ls\n"
    // must be left unread.
    const std::string text = "k\x1b[A" + r.replies + "ls\n";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // The four bytes of keys in front keep even the last split short of DA1's final c, so the
    // first add() takes all it is given and does not end.
    for (std::size_t split = 0; split <= r.replies.size(); ++split) {
      SCOPED_TRACE(testing::Message() << r.terminal << ", split at " << split);
      batch_end_watch watch;
      std::size_t taken = watch.add(bytes, split);
      EXPECT_EQ(taken, split);
      EXPECT_FALSE(watch.ended());
      taken += watch.add(bytes + split, text.size() - split);
      EXPECT_TRUE(watch.ended());
      EXPECT_EQ(text.substr(taken), "ls\n");
      // Once ended, the watch takes nothing more until reset().
      EXPECT_EQ(watch.add(bytes, 1), 0u);
    }
  }
}

TEST(BatchEndWatch, OtherSequencesEndNoBatch) {
  // In "\x1b[?6x2c" the x sends the watch back to ground, so the later c counts for nothing. The
  // fifth stops after CSI ?, still waiting.
  for (const std::string text :
       {"\x1b[?1;0;1024S", "\x1b[>41;379;0c", "\x1b[12c", "\x1b[?6x2c", "\x1b[?6\x1b[?", "c?"}) {
    SCOPED_TRACE(testing::PrintToString(text));
    batch_end_watch watch;
    // Taking every byte goes with not having ended: the watch stops early only at a final c.
    EXPECT_EQ(watch.add(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
              text.size());
    EXPECT_FALSE(watch.ended());
  }
}

// Bytes that start like a reply but never end are held no longer than
// max_reply_length bytes, and hide no reply after them.
TEST(ReplyReader, AnEndlessSequenceIsHeldNoLongerThanAReply) {
  for (const std::string start : {"\x1b_G", "\x1bP>|", "\x1b[?"}) {
    SCOPED_TRACE(testing::PrintToString(start));
    const std::string junk = start + std::string(reply_reader::max_reply_length * 2, '1');
    reply_reader reader;
    reader.add(junk);
    // There is no finish() here: the reader must release on its own when the held bytes pass the
    // limit, at byte 513, and the rest are then plain keys.
    EXPECT_EQ(reader.take_keys(), junk);
    reader.add("\x1b[?62;4c");
    EXPECT_TRUE(reader.complete());
    EXPECT_TRUE(reader.replies().sixel);
    EXPECT_EQ(reader.take_keys(), "");
  }
}

TEST(ReplyReader, ParticularReplies) {
  const struct {
    const char* what;
    std::string bytes;
    // Apart here, since an error is a reply without graphics, and an answer for another id is
    // neither.
    bool kitty_replied, kitty;
    // A failure leaves an earlier success alone: 16 stays after 1;3;0. The count is capped at each
    // digit, so the long row of nines cannot overflow an int.
    std::optional<int> registers;
    // The class comes first and is skipped: 4;6 gives no sixel, 62;22;4 does.
    bool sixel;
  } rows[] = {
      {"kitty's error", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\", true, false, std::nullopt, false},
      {"kitty's OK for another id", "\x1b_Gi=7;OK\x1b\\", false, false, std::nullopt, false},
      {"kitty's OK with more keys", "\x1b_Gi=31,p=1;OK\x1b\\", true, true, std::nullopt, false},
      {"registers, then a failure of the same item", "\x1b[?1;0;16S\x1b[?1;3;0S", false, false, 16,
       false},
      {"registers failed", "\x1b[?1;2;0S", false, false, std::nullopt, false},
      {"registers failed with a number", "\x1b[?1;1;16S", false, false, std::nullopt, false},
      {"4 as the class is no sixel", "\x1b[?4;6c", false, false, std::nullopt, false},
      {"tmux as a VT220 with colour", "\x1b[?1;2c", false, false, std::nullopt, false},
      {"sixel last", "\x1b[?62;22;4c", false, false, std::nullopt, true},
      {"an absurd count held to a million", "\x1b[?1;0;99999999999S", false, false, 1000000, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    reply_reader reader;
    reader.add(r.bytes);
    reader.finish();
    EXPECT_EQ(reader.take_keys(), "");
    EXPECT_EQ(reader.replies().kitty_replied, r.kitty_replied);
    EXPECT_EQ(reader.replies().kitty_graphics, r.kitty);
    EXPECT_EQ(reader.replies().colour_registers, r.registers);
    EXPECT_EQ(reader.replies().sixel, r.sixel);
  }
}

TEST(GraphicsQueries, EndWithDeviceAttributes) {
  const std::string q = graphics_queries();
  // Written out in full, so a change of kitty_query_id or of the order shows here. DA1 must stay
  // last, since its reply is what completes the batch.
  EXPECT_EQ(q,
            "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[?1;1;0S\x1b[?2;1;0S\x1b[16t\x1b[14t"
            "\x1b[>0q\x1b[c");
}

}  // namespace
}  // namespace rawstretch
