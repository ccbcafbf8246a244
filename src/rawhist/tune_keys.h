// SPDX-License-Identifier: MIT
// The keys and the mouse of rawhist --tune: terminal byte sequences and
// Windows console key and mouse records decoded to actions.
#ifndef RAWSTRETCH_TUNE_KEYS_H
#define RAWSTRETCH_TUNE_KEYS_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rawstretch {

enum class tune_action {
  none,       // no key: a mouse report other than the left button's or a move, or bytes skipped
  other,      // a key with no action of its own: it only closes the help
  move_low,   // the low bound by `step`
  move_high,  // the high bound by `step`
  suggested,  // back to the suggested bounds
  swap,       // the bounds swapped (an inverted stretch)
  accept,
  leave,
  suspend,       // Ctrl-Z: stop the process, as a shell's job control does
  preset,        // the next clip preset
  clipping,      // the clipped pixels shown or not
  before_after,  // the picture as the file holds it, or stretched
  log_counts,    // the histogram's counts on a linear or a logarithmic scale
  help,          // the keys and mouse actions shown
  zoom,          // actual pixels around the point last pressed, or the whole picture
  low_here,      // [: the low bound to the lowest level under the pointer
  high_here,     // ]: the high bound to the highest level under the pointer
  press,         // the left mouse button pressed at (column, row)
  drag,          // the pointer moved to (column, row) with the left button down
  release,       // the left mouse button released at (column, row)
  hover,         // the pointer moved to (column, row) without the left button
};

struct tune_key {
  tune_action action = tune_action::none;
  int step = 0;  // for move_low and move_high: -10, -1, 1 or 10
  // For press, drag, release and hover: the character cell under the pointer,
  // from 0 at the top left.
  int column = 0;
  int row = 0;
};

struct decoded_key {
  tune_key key;
  std::size_t length = 0;  // bytes used; 0: a sequence that is not complete yet
};

// Decodes the first key in `bytes` read from a terminal: arrows (CSI and
// SS3 forms), Shift+arrows (xterm modifiers, rxvt's lower-case finals),
// PgUp/PgDn, Enter, a, b, c, l, p, s, z, [, ], q, ?, Ctrl-C, Ctrl-Z and Esc;
// and the mouse reports, in the SGR form (CSI < button ; x ; y M or m) and
// the older one (CSI M and three bytes): the left button's, and moves
// without it (any-motion reporting) as hover, other buttons' presses and
// the wheel being no key. Any other character, or a complete sequence for a key
// not listed (Home, F1, Alt+x), is `other`. A lone Esc, or a sequence cut
// short, is taken as it stands only when `more_may_come` is false (no more
// bytes came in time); before that its length is 0. Sequences cut short or
// malformed are skipped.
decoded_key decode_key(std::string_view bytes, bool more_may_come);

// The longest control sequence kept whole: one that runs on past it is
// dropped, up to its final byte, however long it goes on.
constexpr std::size_t max_sequence = 32;

// The keys in the bytes read from a terminal, which may come in pieces of
// any size. Text pasted with bracketed paste on (between ESC [ 200 ~ and
// ESC [ 201 ~) is no key and is skipped, but for Ctrl-C, which leaves
// there too, so that a paste whose end never comes cannot hold the view.
// Every byte is looked at a bounded number of times, and no more than
// max_sequence bytes, or one read's, are held.
class key_stream {
 public:
  // Adds the next bytes read.
  void add(std::string_view bytes);

  // The next key the bytes added so far hold. With `more_may_come` false
  // (nothing more came in time), a lone Esc is the Esc key.
  std::optional<tune_key> next(bool more_may_come);

  // True while a lone Esc is held: more bytes, if they follow at once, make
  // it part of a key's sequence. Any other unfinished sequence waits for its
  // rest however long it takes, so that a key split by a slow link is not
  // read as its tail's characters.
  bool waiting() const;

  // Bytes held (for tests).
  std::size_t held() const { return pending_.size() - start_; }

 private:
  enum class mode { keys, paste, dropped };
  void consume(std::size_t n);

  std::string pending_;
  std::size_t start_ = 0;  // bytes of pending_ already used
  mode mode_ = mode::keys;
};

// Virtual-key codes of the Windows console's key records used by --tune.
namespace virtual_key {
constexpr unsigned enter = 0x0D;
constexpr unsigned escape = 0x1B;
constexpr unsigned page_up = 0x21;
constexpr unsigned page_down = 0x22;
constexpr unsigned left = 0x25;
constexpr unsigned up = 0x26;
constexpr unsigned right = 0x27;
constexpr unsigned down = 0x28;
constexpr unsigned shift = 0x10;
constexpr unsigned control = 0x11;
constexpr unsigned alt = 0x12;
constexpr unsigned caps_lock = 0x14;
constexpr unsigned left_windows = 0x5B;
constexpr unsigned right_windows = 0x5C;
constexpr unsigned num_lock = 0x90;
constexpr unsigned scroll_lock = 0x91;
}  // namespace virtual_key

// Decodes a Windows console key-down record: its virtual-key code, the
// character it types (0 for none), and whether Shift is held. A modifier or
// lock key pressed alone is no key.
tune_key decode_console_key(unsigned key_code, char32_t character, bool shift);

// The bits of a Windows console mouse record used by --tune: the left
// button in its button state, and its event flags.
namespace console_mouse {
constexpr unsigned left_button = 0x0001;  // FROM_LEFT_1ST_BUTTON_PRESSED
constexpr unsigned moved = 0x0001;        // MOUSE_MOVED
constexpr unsigned double_click = 0x0002;
constexpr unsigned wheeled = 0x0004;
constexpr unsigned hwheeled = 0x0008;
}  // namespace console_mouse

// Decodes a Windows console mouse record: its button state and event flags,
// and the cell under the pointer counted from the window's top left, with
// the left button down or not before it. A press or a release of the left
// button (a double click's second press a press), a move with it down a
// drag; anything else (other buttons, the wheel, a move without the left
// button) is no key.
tune_key decode_console_mouse(unsigned buttons, unsigned flags, int column, int row,
                              bool left_was_down);

}  // namespace rawstretch

#endif
