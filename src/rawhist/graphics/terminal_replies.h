// SPDX-License-Identifier: MIT
// The queries that ask a terminal what graphics it has, and the reader of
// its replies. The queries go out in one batch ending with the primary
// device attributes (DA1), which every terminal answers, and in order: its
// reply ends the batch. Keys typed meanwhile arrive among the replies and
// are kept, in order, for the caller; a reply may be split across reads.
#ifndef RAWSTRETCH_GRAPHICS_TERMINAL_REPLIES_H
#define RAWSTRETCH_GRAPHICS_TERMINAL_REPLIES_H

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rawstretch {

// The id of the kitty graphics query's image (kitty answers with it).
constexpr std::uint32_t kitty_query_id = 31;

// The batch, in this order:
// - kitty graphics: a query of a 1 x 1 RGB image (ESC _ G i=31,s=1,v=1,
//   a=q,t=d,f=24;AAAA ESC \), answered "i=31;OK" by a terminal that has it;
// - XTSMGRAPHICS, the number of sixel colour registers (CSI ? 1 ; 1 ; 0 S)
//   and the largest sixel image (CSI ? 2 ; 1 ; 0 S);
// - the cell size in pixels (CSI 16 t) and the window's (CSI 14 t);
// - XTVERSION, the terminal's name and version (CSI > 0 q);
// - DA1 (CSI c), whose attributes list 4 for sixel.
// A terminal ignores those it does not know.
std::string graphics_queries();

struct pixel_size {
  int width = 0;
  int height = 0;
};

struct terminal_replies {
  bool device_attributes = false;            // DA1 has answered: the batch is complete
  std::vector<int> attributes;               // its parameters, the terminal's class first
  bool sixel = false;                        // 4 among the attributes after the class
  bool kitty_replied = false;                // kitty's query answered at all
  bool kitty_graphics = false;               // answered OK
  std::optional<int> colour_registers;       // XTSMGRAPHICS
  std::optional<pixel_size> sixel_geometry;  // XTSMGRAPHICS: the largest sixel image
  std::optional<pixel_size> cell_size;       // CSI 16 t
  std::optional<pixel_size> window_size;     // CSI 14 t: the text area in pixels
  std::optional<std::string> version;        // XTVERSION, printable ASCII only
};

// Reads what the terminal sends after the batch. Bytes that form no reply
// to the batch are keys, kept in order: a reply is an escape sequence no
// key makes (CSI with '?' and final c or S, CSI 4 or 6 ... t, the kitty
// reply, the XTVERSION reply). A sequence is held while it may still become
// a reply, at most max_reply_length bytes; what cannot is handed on as keys
// whole, an escape sequence of a key in one piece. A terminal writes each
// reply whole, so a sequence that stops short is a reply cut off, never a
// key: a CSI with '?' (which no key sends) broken by a byte that ends no
// reply is dropped and that byte read afresh, and a sequence that stalls
// is dropped (drop_stalled), so that the key typed next is taken whole.
class reply_reader {
 public:
  static constexpr std::size_t max_reply_length = 512;

  // Adds bytes read from the terminal, split anywhere.
  void add(const std::uint8_t* data, std::size_t size);
  void add(const std::string& bytes);

  // Whether DA1 has answered: no reply of the batch is still to come.
  bool complete() const { return replies_.device_attributes; }

  // At the end of the wait. With the batch complete, the bytes held after
  // it are handed on as keys (the start of a key's sequence split across
  // reads); before, at the deadline, as drop_stalled(). A silent terminal
  // leaves the replies empty: no graphics. The reader goes on reading what
  // comes after, as before.
  void finish();

  // Nothing more has come within a key's time: a lone Esc held is the Esc
  // key; a longer sequence held is a reply cut off, dropped.
  void drop_stalled();

  // Whether all it holds is an Esc: a key, where nothing follows it within
  // a key's time (the caller then calls finish() or drop_stalled()).
  bool holds_lone_escape() const { return state_ == state::escape; }

  // Whether it holds anything: a sequence that drop_stalled() ends if
  // nothing follows within a key's time.
  bool holds_sequence() const { return !held_.empty(); }

  // The keys so far, taken out.
  std::string take_keys();

  const terminal_replies& replies() const { return replies_; }

 private:
  void add_byte(std::uint8_t byte);
  // The held sequence cannot be a reply: hand it on as keys.
  void release();
  // The held sequence is a reply cut off: dropped, and `byte`, which broke
  // it, read afresh.
  void drop_then(std::uint8_t byte);
  void end_csi();
  void end_string();

  enum class state { ground, escape, csi, string, string_escape };
  state state_ = state::ground;
  std::string held_;  // the sequence that may be a reply
  std::string keys_;
  terminal_replies replies_;
};

// Watches the bytes a terminal sends for the end of the batch: the reply to
// DA1 (CSI ? digits and semicolons c). Plain data, with no allocation, so
// that a stop's handler can go on from where the program's reads left off
// while it drains the replies still owed (async-signal-safe: add() and
// ended() only read and write its one sig_atomic_t).
class batch_end_watch {
 public:
  // Adds bytes read from the terminal, split anywhere; returns how many of
  // them it took: all, or up to and with the reply's final c, so that what
  // follows it (keys typed after the batch) can be left unread.
  std::size_t add(const std::uint8_t* data, std::size_t size);
  bool ended() const { return state_ == ended_state; }
  // Starts watching for the next batch.
  void reset() { state_ = 0; }

 private:
  static constexpr int ended_state = 4;
  // 0 ground, 1 Esc, 2 CSI, 3 CSI ? with digits and semicolons, 4 ended.
  volatile std::sig_atomic_t state_ = 0;
};

}  // namespace rawstretch

#endif
