// SPDX-License-Identifier: MIT
#include "tune_keys.h"

#include <algorithm>
#include <cstdint>

namespace rawstretch {

namespace {

constexpr char escape = '\x1b';

tune_key key_of(tune_action action, int step = 0) { return {action, step}; }

// The key a plain typed character gives.
tune_key character_key(char32_t c) {
  switch (c) {
    case '\r':
    case '\n':
      return key_of(tune_action::accept);
    case 'q':
    case 'Q':
    case U'\x03':
    case U'\x1b':
      return key_of(tune_action::leave);
    case 'a':
    case 'A':
      return key_of(tune_action::suggested);
    case 's':
    case 'S':
      return key_of(tune_action::swap);
    case 'p':
    case 'P':
      return key_of(tune_action::preset);
    case 'c':
    case 'C':
      return key_of(tune_action::clipping);
    case 'b':
    case 'B':
      return key_of(tune_action::before_after);
    case 'l':
    case 'L':
      return key_of(tune_action::log_counts);
    case 'z':
    case 'Z':
      return key_of(tune_action::zoom);
    case '[':
      return key_of(tune_action::low_here);
    case ']':
      return key_of(tune_action::high_here);
    case '?':
      return key_of(tune_action::help);
    default:
      return key_of(tune_action::other);
  }
}

// An arrow by its CSI final letter (A up, B down, C right, D left).
tune_key arrow_key(char final, bool shift) {
  const int step = shift ? 10 : 1;
  switch (final) {
    case 'A':
      return key_of(tune_action::move_high, step);
    case 'B':
      return key_of(tune_action::move_high, -step);
    case 'C':
      return key_of(tune_action::move_low, step);
    case 'D':
      return key_of(tune_action::move_low, -step);
    default:
      return key_of(tune_action::other);  // Home, End, F1 to F4 and the like
  }
}

// A mouse report: the button byte's bits (xterm's): the button in the low
// two bits (0 the left one; 3 a release in the older form), 32 for a move,
// 64 for the wheel; Shift, Alt and Ctrl (4, 8, 16) do not matter. `x` and
// `y` count from 1.
tune_key mouse_key(unsigned button, unsigned x, unsigned y, bool released) {
  if (x == 0 || y == 0 || (button & 64) != 0 || (button & 128) != 0) return {};
  tune_key key;
  if ((button & 32) != 0 && (button & 3) != 0) {
    // A move without the left button (3: none down), reported while
    // any-motion reporting is on.
    key.action = tune_action::hover;
  } else if (released || (button & 3) == 3) {
    if ((button & 3) == 1 || (button & 3) == 2) return {};
    key.action = tune_action::release;
  } else if ((button & 3) != 0) {
    return {};
  } else {
    key.action = (button & 32) != 0 ? tune_action::drag : tune_action::press;
  }
  key.column = static_cast<int>(x - 1);
  key.row = static_cast<int>(y - 1);
  return key;
}

// An SGR mouse report's parameters after the '<': "button;x;y".
tune_key sgr_mouse_key(std::string_view parameters, bool released) {
  unsigned numbers[3] = {0, 0, 0};
  std::size_t n = 0;
  std::size_t digits = 0;
  for (char c : parameters) {
    if (c == ';') {
      if (digits == 0 || ++n == 3) return {};
      digits = 0;
    } else if (c >= '0' && c <= '9' && digits < 6) {
      numbers[n] = numbers[n] * 10 + static_cast<unsigned>(c - '0');
      ++digits;
    } else {
      return {};
    }
  }
  if (n != 2 || digits == 0) return {};
  return mouse_key(numbers[0], numbers[1], numbers[2], released);
}

// A complete control sequence: `parameters` between the introducer and the
// final byte. xterm sends Shift+arrow as CSI 1;2 A (the modifier, less one,
// is a bit mask with Shift as 1); rxvt as CSI a..d.
tune_key sequence_key(std::string_view parameters, char final) {
  if (final >= 'a' && final <= 'd' && parameters.empty()) {
    return arrow_key(static_cast<char>(final - 'a' + 'A'), true);
  }
  if (final == '~') {
    if (parameters == "5") return key_of(tune_action::move_high, 10);
    if (parameters == "6") return key_of(tune_action::move_high, -10);
    // Insert, Delete, F5 and the like have a number of one or two digits
    // (then perhaps modifiers); the paste markers' 200 and 201 are no key.
    const std::string_view number = parameters.substr(0, parameters.find(';'));
    const bool key_number =
        !number.empty() && number.size() <= 2 &&
        std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
    return key_number ? key_of(tune_action::other) : tune_key{};
  }
  if (!parameters.empty() && parameters[0] == '<') {
    if (final != 'M' && final != 'm') return {};
    return sgr_mouse_key(parameters.substr(1), final == 'm');
  }
  bool shift = false;
  const std::size_t semicolon = parameters.find(';');
  if (semicolon != std::string_view::npos) {
    const std::string_view modifier = parameters.substr(semicolon + 1);
    if (modifier.size() != 1 || modifier[0] < '2' || modifier[0] > '9') return {};
    shift = ((modifier[0] - '1') & 1) != 0;
  } else if (!parameters.empty() && parameters != "1") {
    return {};
  }
  return arrow_key(final, shift);
}

}  // namespace

decoded_key decode_key(std::string_view bytes, bool more_may_come) {
  if (bytes.empty()) return {};
  if (bytes[0] == '\x1a') return {key_of(tune_action::suspend), 1};  // Ctrl-Z
  if (bytes[0] != escape) return {character_key(static_cast<unsigned char>(bytes[0])), 1};
  if (bytes.size() == 1) {
    if (more_may_come) return {};
    return {key_of(tune_action::leave), 1};
  }
  // Esc before a sequence (Alt with an arrow in rxvt, or Esc typed just
  // before one): the Esc is dropped, and the sequence read for what it is;
  // taken as Alt with a key, its tail would read as letters ('A' as a).
  if (bytes[1] == escape) return {{}, 1};
  if (bytes[1] != '[' && bytes[1] != 'O') return {key_of(tune_action::other), 2};  // Alt with a key
  // Parameter and intermediate bytes (0x20..0x3F), then a final byte.
  std::size_t end = 2;
  while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F) ++end;
  if (end == bytes.size()) {
    if (more_may_come) return {};
    return {{}, end};  // cut short: skipped
  }
  const char final = bytes[end];
  if (final < 0x40 || final > 0x7E) return {{}, end};  // malformed: skipped up to the odd byte
  // Longer than any key's: no key, as when its bytes come in pieces.
  if (end + 1 > max_sequence) return {{}, end + 1};
  if (bytes[1] == 'O') {
    if (final == 'M' && end == 2) return {key_of(tune_action::accept), 3};  // keypad Enter
    return {sequence_key(bytes.substr(2, end - 2), final), end + 1};
  }
  if (final == 'M' && end == 2) {
    // The older mouse report: CSI M, then the button, x and y, each plus 32,
    // as bytes of any value.
    if (bytes.size() < 6) {
      if (more_may_come) return {};
      return {{}, bytes.size()};  // cut short: skipped
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (byte(3) < 32 || byte(4) < 33 || byte(5) < 33) return {{}, 6};
    return {mouse_key(byte(3) - 32u, byte(4) - 32u, byte(5) - 32u, false), 6};
  }
  return {sequence_key(bytes.substr(2, end - 2), final), end + 1};
}

namespace {

constexpr std::string_view paste_start = "\x1b[200~";
constexpr std::string_view paste_end = "\x1b[201~";

// A parameter or intermediate byte of a control sequence.
bool inside_sequence(char c) { return c >= 0x20 && c <= 0x3F; }

}  // namespace

void key_stream::add(std::string_view bytes) {
  // What was used goes first, so that the bytes held stay few.
  pending_.erase(0, start_);
  start_ = 0;
  pending_.append(bytes);
}

void key_stream::consume(std::size_t n) { start_ += n; }

bool key_stream::waiting() const {
  return mode_ == mode::keys && held() == 1 && pending_[start_] == escape;
}

std::optional<tune_key> key_stream::next(bool more_may_come) {
  for (;;) {
    const std::string_view bytes = std::string_view(pending_).substr(start_);
    if (bytes.empty()) return std::nullopt;
    switch (mode_) {
      case mode::paste: {
        const std::size_t end = bytes.find(paste_end);
        // Ctrl-C leaves even inside a paste, so that one whose end never
        // comes cannot hold the view: terminals take control characters out
        // of what they paste, so this one was typed.
        const std::size_t ctrl_c = bytes.substr(0, end).find('\x03');
        if (ctrl_c != std::string_view::npos) {
          consume(ctrl_c + 1);
          mode_ = mode::keys;
          return key_of(tune_action::leave);
        }
        if (end != std::string_view::npos) {
          consume(end + paste_end.size());
          mode_ = mode::keys;
          continue;
        }
        // Only the start of an end marker that the next read may finish is
        // kept.
        std::size_t keep = std::min(bytes.size(), paste_end.size() - 1);
        while (keep > 0 && bytes.substr(bytes.size() - keep) != paste_end.substr(0, keep)) --keep;
        consume(bytes.size() - keep);
        return std::nullopt;
      }
      case mode::dropped: {
        std::size_t i = 0;
        while (i < bytes.size() && inside_sequence(bytes[i])) ++i;
        if (i == bytes.size()) {
          consume(i);
          return std::nullopt;
        }
        // The final byte ends the sequence dropped; any other byte starts
        // what follows it.
        if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) ++i;
        consume(i);
        mode_ = mode::keys;
        continue;
      }
      case mode::keys:
        break;
    }
    if (bytes.substr(0, paste_start.size()) == paste_start) {
      consume(paste_start.size());
      mode_ = mode::paste;
      continue;
    }
    // A sequence begun (ESC [ or ESC O) waits for its end however long it
    // takes; only a lone Esc stands as it is once nothing more comes.
    const bool begun = bytes.size() >= 2 && bytes[0] == escape;
    const decoded_key d = decode_key(bytes, more_may_come || begun);
    if (d.length == 0) {
      if (bytes.size() < max_sequence) return std::nullopt;
      consume(bytes.size());
      mode_ = mode::dropped;
      continue;
    }
    consume(d.length);
    if (d.key.action != tune_action::none) return d.key;
  }
}

tune_key decode_console_key(unsigned key_code, char32_t character, bool shift) {
  const int step = shift ? 10 : 1;
  switch (key_code) {
    case virtual_key::left:
      return key_of(tune_action::move_low, -step);
    case virtual_key::right:
      return key_of(tune_action::move_low, step);
    case virtual_key::down:
      return key_of(tune_action::move_high, -step);
    case virtual_key::up:
      return key_of(tune_action::move_high, step);
    case virtual_key::page_up:
      return key_of(tune_action::move_high, 10);
    case virtual_key::page_down:
      return key_of(tune_action::move_high, -10);
    case virtual_key::enter:
      return key_of(tune_action::accept);
    case virtual_key::escape:
      return key_of(tune_action::leave);
    default:
      break;
  }
  if (character != 0) return character_key(character);
  switch (key_code) {
    case virtual_key::shift:
    case virtual_key::control:
    case virtual_key::alt:
    case virtual_key::caps_lock:
    case virtual_key::left_windows:
    case virtual_key::right_windows:
    case virtual_key::num_lock:
    case virtual_key::scroll_lock:
      return {};
    default:
      return key_of(tune_action::other);  // Home, F1 and the like
  }
}

tune_key decode_console_mouse(unsigned buttons, unsigned flags, int column, int row,
                              bool left_was_down) {
  if ((flags & (console_mouse::wheeled | console_mouse::hwheeled)) != 0 || column < 0 || row < 0) {
    return {};
  }
  const bool left_down = (buttons & console_mouse::left_button) != 0;
  tune_key key;
  if ((flags & console_mouse::moved) != 0) {
    // With the left button down since a press seen here, a drag; else the
    // pointer moving over the window.
    key.action = left_down && left_was_down ? tune_action::drag : tune_action::hover;
  } else if (left_down && (!left_was_down || (flags & console_mouse::double_click) != 0)) {
    key.action = tune_action::press;
  } else if (!left_down && left_was_down) {
    key.action = tune_action::release;
  } else {
    return {};  // another button
  }
  key.column = column;
  key.row = row;
  return key;
}

}  // namespace rawstretch
