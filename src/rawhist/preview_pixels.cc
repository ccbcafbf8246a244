// SPDX-License-Identifier: MIT
#include "preview_pixels.h"

#include <algorithm>

#include "inline_picture.h"
#include "picture_fit.h"
#include "preview.h"
#include "terminal_query.h"
#include "tune_picture.h"

namespace rawstretch {

// Fits a held image into a limited number of character cells, converts those cells to pixels, and
// returns the picture encoded for a graphics protocol together with its heading. preview_in_pixels
// first settles whether that can be done: it turns away requests for characters and outputs that
// are no terminal, asks the terminal, and picks the protocol. Only then does it call
// make_pixel_preview, which needs a protocol other than none. An empty result means the picture is
// left to characters.
pixel_preview make_pixel_preview(const held_image& held,
                                 const std::optional<stretch_bounds>& stretch,
                                 const picture_graphics& graphics, int width, int height,
                                 terminal_size terminal) {
  // With 50 terminal rows, a height of 0 gives 48 rows, while a height of 100 is cut to 49 below.
  const preview_size cells = preview_size_for(width, height, terminal.columns, terminal.rows);
  // A row below the picture at least: drawing it never scrolls the screen.
  const int rows = terminal.rows > 1 ? std::min(cells.height, terminal.rows - 1) : cells.height;
  const pixel_area area = area_in_pixels(graphics, static_cast<std::size_t>(cells.width),
                                         static_cast<std::size_t>(rows));
  tune_picture_request request;
  request.bounds = stretch.value_or(stretch_bounds{0, 0});
  // {0, 0} is also a pair a user can give, so this flag, not the bounds, records that there is no
  // stretch.
  request.before = !stretch;
  request.area_width = area.width;
  request.area_height = area.height;
  tune_picture shown;
  make_tune_picture(held, request, shown);
  const grey_picture& picture = shown.picture;
  pixel_preview preview;
  preview.heading =
      preview_heading(picture.width, picture.height, graphics_protocol_name(graphics.protocol));
  if (picture.width > 0) append_inline_picture(preview.picture, picture, graphics);
  return preview;
}

std::optional<pixel_preview> preview_in_pixels(const held_image& held,
                                               const std::optional<stretch_bounds>& stretch,
                                               graphics_request request,
                                               const terminal_hints& hints, int width, int height,
                                               std::FILE* out) {
  // Escapes are for a terminal to act on: a file or a pipe gets characters,
  // whatever protocol was named.
  if (characters_requested(request) || !is_terminal(out)) return std::nullopt;
  const std::optional<terminal_answer> answer =
      ask_terminal(out, should_ask_terminal(request, hints), graphics_answer_deadline);
  // A protocol named by the user goes on without an answer, with empty replies and a zero pixel
  // size.
  if (!answer && request == graphics_request::automatic) return std::nullopt;
  const terminal_size terminal = size_of_terminal(out);
  const picture_graphics graphics =
      decide_graphics(request, hints, answer ? answer->replies : terminal_replies{},
                      known_or_assumed(terminal), answer ? answer->reported : pixel_size{});
  if (graphics.protocol == graphics_protocol::none) return std::nullopt;
  return make_pixel_preview(held, stretch, graphics, width, height, terminal);
}

}  // namespace rawstretch
