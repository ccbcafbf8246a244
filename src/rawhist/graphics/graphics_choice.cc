// SPDX-License-Identifier: MIT
#include "graphics_choice.h"

#include <string>

#include "sixel_image.h"

namespace rawstretch {

// Picks the protocol by a chain of tests in choose_graphics, where the first that holds wins, so
// their order is the order of preference. The hints alone can rule graphics out before a reply is
// looked at.
const char* graphics_protocol_name(graphics_protocol protocol) {
  switch (protocol) {
    case graphics_protocol::kitty:
      return "kitty";
    case graphics_protocol::iterm:
      return "iterm";
    case graphics_protocol::sixel:
      return "sixel";
    case graphics_protocol::none:
      break;
  }
  return "none";
}

bool should_query_graphics(const terminal_hints& hints) {
  return !hints.multiplexer && !hints.dumb;
}

namespace {

bool names_iterm_terminal(const std::string& version) {
  for (const char* name : {"iTerm2", "WezTerm", "mlterm", "Konsole"}) {
    // Compares only the start, so "WezTerm 20240203" matches; a version shorter than the name does
    // not.
    if (version.compare(0, std::char_traits<char>::length(name), name) == 0) return true;
  }
  return false;
}

}  // namespace

graphics_protocol choose_graphics(const terminal_hints& hints, const terminal_replies& replies) {
  if (!should_query_graphics(hints)) return graphics_protocol::none;
  // A WezTerm hint passes over an OK to kitty's query and goes on to the tests below.
  if (replies.kitty_graphics && !hints.wezterm) return graphics_protocol::kitty;
  // With no version reply, the hint and the DA1 answer are enough.
  if (hints.iterm_images && replies.device_attributes &&
      (!replies.version || names_iterm_terminal(*replies.version))) {
    return graphics_protocol::iterm;
  }
  if (replies.sixel) return graphics_protocol::sixel;
  return graphics_protocol::none;
}

int sixel_registers_of(const terminal_replies& replies) {
  return replies.colour_registers ? *replies.colour_registers : default_sixel_registers;
}

}  // namespace rawstretch
