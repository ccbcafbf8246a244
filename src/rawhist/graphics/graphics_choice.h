// SPDX-License-Identifier: MIT
// Which of the terminal's graphics a picture is drawn with, from the
// environment's hints and the terminal's replies: the kitty graphics
// protocol, iTerm2 inline images, sixel (in that order, the first two
// giving all 256 levels), or none (half blocks or text, as without them).
#ifndef RAWSTRETCH_GRAPHICS_GRAPHICS_CHOICE_H
#define RAWSTRETCH_GRAPHICS_GRAPHICS_CHOICE_H

#include <optional>

#include "terminal_hints.h"
#include "terminal_replies.h"

namespace rawstretch {

enum class graphics_protocol { none, kitty, iterm, sixel };

// The name of each, as a message or an option would give it: "none",
// "kitty", "iterm", "sixel".
const char* graphics_protocol_name(graphics_protocol protocol);

// Whether to send the queries at all: not to a dumb terminal, nor inside a
// multiplexer, which answers for itself (tmux answers DA1 as a VT220 and
// shows kitty's query in its status line); both get no graphics unless the
// user names a protocol.
bool should_query_graphics(const terminal_hints& hints);

// The protocol for a terminal that gave `replies` to the batch (empty where
// it said nothing by the deadline), with `hints`:
// - kitty where kitty's query was answered OK, unless the hints say WezTerm
//   (its kitty graphics are partial; it has iTerm2 images);
// - else iterm where the hints say so and the terminal answered DA1 (a
//   silent one gets nothing) and, where it answered XTVERSION, named a
//   terminal that has iTerm2 images (iTerm2, WezTerm, mlterm, Konsole): a
//   hint inherited from another terminal is not taken;
// - else sixel where DA1 lists it;
// - else none. In a multiplexer or a dumb terminal, none.
graphics_protocol choose_graphics(const terminal_hints& hints, const terminal_replies& replies);

// The colour registers to draw sixel with: what the terminal reported, else
// default_sixel_registers (sixel_image.h).
int sixel_registers_of(const terminal_replies& replies);

}  // namespace rawstretch

#endif
