// SPDX-License-Identifier: MIT
// The keys of rawhist --tune: terminal byte sequences and Windows console
// key records decoded to actions, and what each action does to the bounds.
#ifndef RAWSTRETCH_TUNE_KEYS_H
#define RAWSTRETCH_TUNE_KEYS_H

#include <cstddef>
#include <string_view>

#include "level_mapping.h"

namespace rawstretch {

enum class tune_action {
  none,       // a key that means nothing here
  move_low,   // the low bound by `step`
  move_high,  // the high bound by `step`
  suggested,  // back to the suggested bounds
  swap,       // the bounds swapped (an inverted stretch)
  accept,
  leave,
};

struct tune_key {
  tune_action action = tune_action::none;
  int step = 0;  // for move_low and move_high: -10, -1, 1 or 10
};

struct decoded_key {
  tune_key key;
  std::size_t length = 0;  // bytes used; 0: a sequence that is not complete yet
};

// Decodes the first key in `bytes` read from a terminal: arrows (CSI and
// SS3 forms), Shift+arrows (xterm modifiers, rxvt's lower-case finals),
// PgUp/PgDn, Enter, a, s, q, Ctrl-C and Esc. A lone Esc, or a sequence cut
// short, is taken as it stands only when `more_may_come` is false (no more
// bytes came in time); before that its length is 0. Unknown sequences are
// skipped whole.
decoded_key decode_key(std::string_view bytes, bool more_may_come);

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
}  // namespace virtual_key

// Decodes a Windows console key-down record: its virtual-key code, the
// character it types (0 for none), and whether Shift is held.
tune_key decode_console_key(unsigned key_code, char32_t character, bool shift);

// The lowest and highest bound --tune moves to.
constexpr int tune_min_bound = -255;
constexpr int tune_max_bound = 510;

// The bounds after `key` (moves held within tune_min_bound..tune_max_bound);
// accept, leave and none leave them as they are.
stretch_bounds apply_key(const tune_key& key, stretch_bounds bounds, stretch_bounds suggested);

}  // namespace rawstretch

#endif
