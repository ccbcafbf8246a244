// SPDX-License-Identifier: MIT
#include "picture_graphics.h"

#include <algorithm>

#include "sixel_image.h"

namespace rawstretch {

namespace {

// Settles what a picture is drawn with and how many pixels it covers. decide_graphics() takes the
// named protocol, or for automatic the one choose_graphics() picks, then needs a cell size from
// cell_size_of() before a protocol can stand. The picture_graphics it returns is what
// area_in_pixels() later multiplies out and clamps. should_ask_terminal() and pixels_possible()
// need only the request and the hints, so they can be called before there are any replies. No
// state is kept between calls.
constexpr graphics_request all_requests[] = {graphics_request::automatic, graphics_request::kitty,
                                             graphics_request::iterm,     graphics_request::sixel,
                                             graphics_request::blocks,    graphics_request::ascii};

// A size in pixels shared out to `cells` columns and rows, rounded down.
std::optional<pixel_size> per_cell(const std::optional<pixel_size>& size, terminal_size cells) {
  // A terminal size of zero columns or rows would divide by zero below.
  if (!size || cells.columns <= 0 || cells.rows <= 0) return std::nullopt;
  const pixel_size cell{size->width / cells.columns, size->height / cells.rows};
  // Integer division gives 0 when there are fewer pixels than cells, as 40 pixels over 46 rows do.
  // That counts as not known, so cell_size_of() goes on to its next source.
  if (cell.width <= 0 || cell.height <= 0) return std::nullopt;
  return cell;
}

bool names_iterm_terminal(const std::string& version) {
  for (const char* name : {"iTerm2", "WezTerm", "mlterm", "Konsole"}) {
    // Only the start of the version is compared, so "WezTerm 20240203" matches whatever follows
    // the name. Case matters.
    if (version.compare(0, std::char_traits<char>::length(name), name) == 0) return true;
  }
  return false;
}

}  // namespace

const char* graphics_request_name(graphics_request request) {
  switch (request) {
    case graphics_request::automatic:
      return "auto";
    case graphics_request::kitty:
      return "kitty";
    case graphics_request::iterm:
      return "iterm";
    case graphics_request::sixel:
      return "sixel";
    case graphics_request::blocks:
      return "blocks";
    case graphics_request::ascii:
      return "ascii";
  }
  return "";
}

// Goes through graphics_request_name(), so the two directions cannot disagree. A new enumerator
// must also be added to all_requests, or its name is not found here.
std::optional<graphics_request> graphics_request_named(const std::string& name) {
  for (const graphics_request request : all_requests) {
    if (name == graphics_request_name(request)) return request;
  }
  return std::nullopt;
}

bool characters_requested(graphics_request request) {
  return request == graphics_request::blocks || request == graphics_request::ascii;
}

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

bool should_ask_terminal(graphics_request request, const terminal_hints& hints) {
  return !characters_requested(request) && !hints.multiplexer && !hints.dumb;
}

bool pixels_possible(graphics_request request, const terminal_hints& hints) {
  if (characters_requested(request)) return false;
  // A named protocol stands even in a multiplexer or a dumb terminal, where nothing is asked;
  // automatic depends on the answers.
  return request != graphics_request::automatic || should_ask_terminal(request, hints);
}

graphics_protocol choose_graphics(const terminal_hints& hints, const terminal_replies& replies) {
  // Comes before the replies are looked at: a multiplexer may pass on or make up answers that
  // would otherwise pick a protocol.
  if (hints.multiplexer || hints.dumb) return graphics_protocol::none;
  if (replies.kitty_graphics && !hints.wezterm) return graphics_protocol::kitty;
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

// Each side is clamped by itself: with cells of 6 x 13 and a limit of 1000 x 1000, 200 x 60 cells
// are 1200 x 780 pixels and give 1000 x 780.
pixel_area area_in_pixels(const picture_graphics& graphics, std::size_t columns, std::size_t rows) {
  pixel_area area{columns * static_cast<std::size_t>(graphics.cell.width),
                  rows * static_cast<std::size_t>(graphics.cell.height)};
  if (graphics.sixel_limit) {
    area.width = std::min(area.width, static_cast<std::size_t>(graphics.sixel_limit->width));
    area.height = std::min(area.height, static_cast<std::size_t>(graphics.sixel_limit->height));
  }
  return area;
}

std::optional<pixel_size> cell_size_of(const terminal_replies& replies, terminal_size cells,
                                       pixel_size reported) {
  if (replies.cell_size && replies.cell_size->width > 0 && replies.cell_size->height > 0) {
    return replies.cell_size;
  }
  // The first source that gives at least one pixel each way wins; one that is missing or too small
  // is passed over.
  for (const std::optional<pixel_size>& size :
       {replies.window_size,
        reported.width > 0 && reported.height > 0 ? std::optional<pixel_size>(reported)
                                                  : std::nullopt,
        replies.sixel_geometry}) {
    if (const std::optional<pixel_size> cell = per_cell(size, cells)) return cell;
  }
  return std::nullopt;
}

picture_graphics decide_graphics(graphics_request request, const terminal_hints& hints,
                                 const terminal_replies& replies, terminal_size cells,
                                 pixel_size reported) {
  picture_graphics graphics;
  switch (request) {
    case graphics_request::automatic:
      graphics.protocol = choose_graphics(hints, replies);
      break;
    case graphics_request::kitty:
      graphics.protocol = graphics_protocol::kitty;
      break;
    case graphics_request::iterm:
      graphics.protocol = graphics_protocol::iterm;
      break;
    case graphics_request::sixel:
      graphics.protocol = graphics_protocol::sixel;
      break;
    case graphics_request::blocks:
    case graphics_request::ascii:
      return graphics;
  }
  // The remaining fields keep their defaults when the picture is drawn in characters.
  if (graphics.protocol == graphics_protocol::none) return graphics;
  const std::optional<pixel_size> cell = cell_size_of(replies, cells, reported);
  if (cell) {
    graphics.cell = *cell;
  } else if (request != graphics_request::automatic || hints.windows_terminal) {
    graphics.cell = assumed_cell;
  } else {
    // Without the cell size the picture's place on the screen is not known.
    graphics.protocol = graphics_protocol::none;
    return graphics;
  }
  graphics.sixel_registers = sixel_registers_of(replies);
  // xterm reports its window as its largest sixel image: a limit only where
  // it is smaller than the window.
  const std::optional<pixel_size>& most = replies.sixel_geometry;
  if (graphics.protocol == graphics_protocol::sixel && most) {
    // One side short of the window is enough, and then both sides are kept, since area_in_pixels()
    // may be given more rows or columns than the window has.
    if (most->width < graphics.cell.width * cells.columns ||
        most->height < graphics.cell.height * cells.rows) {
      graphics.sixel_limit = most;
    }
  }
  return graphics;
}

}  // namespace rawstretch
