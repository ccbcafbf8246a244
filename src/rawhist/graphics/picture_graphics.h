// SPDX-License-Identifier: MIT
// How rawhist draws its picture in a terminal, decided in one place: what
// --graphics asks for, whether to ask the terminal, and, from the hints of
// the environment and the terminal's replies, the protocol (the kitty
// graphics protocol, iTerm2 inline images, sixel, or none: half blocks or
// text), the size of a character cell in pixels, sixel's registers and
// largest image, and so the area in pixels that cells give a picture.
#ifndef RAWSTRETCH_GRAPHICS_PICTURE_GRAPHICS_H
#define RAWSTRETCH_GRAPHICS_PICTURE_GRAPHICS_H

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "console.h"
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

// What a picture is drawn with: kitty and iTerm2 give all 256 levels.
enum class graphics_protocol { none, kitty, iterm, sixel };

// The name of each, as a message or an option would give it: "none",
// "kitty", "iterm", "sixel".
const char* graphics_protocol_name(graphics_protocol protocol);

// The cell size taken where a terminal named by --graphics tells none, and
// Windows Terminal's (which it draws sixel in, whatever its font).
constexpr pixel_size assumed_cell{10, 20};

// How long the terminal has to answer the graphics queries.
constexpr std::chrono::milliseconds graphics_answer_deadline{1000};

// Whether to send the graphics queries: for a request that is not for
// characters, and not to a dumb terminal, nor inside a multiplexer, which
// answers for itself (tmux answers DA1 as a VT220 and shows kitty's query
// in its status line); both get no graphics unless the user names a
// protocol.
bool should_ask_terminal(graphics_request request, const terminal_hints& hints);

// Whether the picture may be drawn with the terminal's own graphics, so
// that the image is worth holding for it: a protocol named, or the terminal
// to be asked.
bool pixels_possible(graphics_request request, const terminal_hints& hints);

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

// How the picture is drawn.
struct picture_graphics {
  graphics_protocol protocol = graphics_protocol::none;  // none: in characters
  pixel_size cell;                                       // a character cell, in pixels
  int sixel_registers = 256;
  // With sixel, the largest image, where the terminal reported one smaller
  // than its window (which it then keeps to, whatever the window's size).
  std::optional<pixel_size> sixel_limit;
};

// An area of screen pixels.
struct pixel_area {
  std::size_t width = 0;
  std::size_t height = 0;
};

// The screen pixels of `columns` x `rows` character cells, at most the
// largest sixel image: the area a picture drawn there is fitted into.
pixel_area area_in_pixels(const picture_graphics& graphics, std::size_t columns, std::size_t rows);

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
