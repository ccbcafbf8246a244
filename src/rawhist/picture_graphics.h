// SPDX-License-Identifier: MIT
// How rawhist draws its picture in a terminal: what --graphics asks for,
// whether to ask the terminal, and what to draw with from its answers: the
// protocol, the size of a character cell in pixels, and sixel's limits.
#ifndef RAWSTRETCH_PICTURE_GRAPHICS_H
#define RAWSTRETCH_PICTURE_GRAPHICS_H

#include <optional>
#include <string>

#include "console.h"
#include "graphics_choice.h"
#include "terminal_hints.h"
#include "terminal_replies.h"

namespace rawstretch {

// --graphics: the terminal's own graphics where it has them (automatic), a
// protocol named, or characters: half blocks (as the colour mode draws
// them) or plain ascii.
enum class graphics_request { automatic, kitty, iterm, sixel, blocks, ascii };

// The name of each as --graphics takes it: auto, kitty, iterm, sixel,
// blocks, ascii.
const char* graphics_request_name(graphics_request request);
std::optional<graphics_request> graphics_request_named(const std::string& name);

// Whether the request is for characters, whatever the terminal has.
bool characters_requested(graphics_request request);

// The cell size taken where a terminal named by --graphics tells none, and
// Windows Terminal's (which it draws sixel in, whatever its font).
constexpr pixel_size assumed_cell{10, 20};

// Whether to send the graphics queries: for a request that is not for
// characters, unless the hints say a multiplexer or a dumb terminal.
bool should_ask_terminal(graphics_request request, const terminal_hints& hints);

// How the picture is drawn.
struct picture_graphics {
  graphics_protocol protocol = graphics_protocol::none;  // none: in characters
  pixel_size cell;                                       // a character cell, in pixels
  int sixel_registers = 256;
  // The largest sixel image, where the terminal reported one smaller than
  // its window (which it then keeps to, whatever the window's size).
  std::optional<pixel_size> sixel_limit;
};

// The cell size from what is known, in this order: the terminal's own
// (CSI 16 t); its text area's (CSI 14 t), its size in pixels as the
// system reports it (`reported`, which may hold a border: rounded down),
// or its largest sixel image (which xterm makes its window), each divided
// by its size in cells; nothing where none is known.
std::optional<pixel_size> cell_size_of(const terminal_replies& replies, terminal_size cells,
                                       pixel_size reported);

// What to draw with, from the request, the hints, the replies (empty where
// the terminal was not asked or said nothing by the deadline), the
// terminal's size in cells and in pixels as the system reports it (zeros
// where it does not). Automatic: the protocol choose_graphics() gives, where
// the cell size is known (Windows Terminal's assumed); a protocol named: that
// one, the cell size assumed where none is known; characters otherwise.
picture_graphics decide_graphics(graphics_request request, const terminal_hints& hints,
                                 const terminal_replies& replies, terminal_size cells,
                                 pixel_size reported);

}  // namespace rawstretch

#endif
