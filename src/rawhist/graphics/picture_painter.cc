// SPDX-License-Identifier: MIT
#include "picture_painter.h"

#include <algorithm>
#include <string>

#include "iterm_image.h"
#include "kitty_image.h"
#include "sixel_image.h"

namespace rawstretch {

namespace {

// String Terminator: ends a DCS, APC or OSC string; nothing elsewhere.
const char string_terminator[] = "\x1b\\";

}  // namespace

void append_picture(std::string& out, const grey_picture& picture, const picture_graphics& graphics,
                    std::uint32_t kitty_id) {
  switch (graphics.protocol) {
    case graphics_protocol::kitty:
      append_kitty_image(out, picture, {kitty_id, 1, kitty_payload::png});
      break;
    case graphics_protocol::iterm:
      append_iterm_image(out, picture);
      break;
    case graphics_protocol::sixel:
      append_sixel_image(out, picture, {graphics.sixel_registers});
      break;
    case graphics_protocol::none:
      break;
  }
}

std::size_t rows_of(std::size_t height, const picture_graphics& graphics) {
  // A cell height of zero or less counts as 1, which keeps the division below from dividing by
  // zero.
  const auto cell = static_cast<std::size_t>(graphics.cell.height > 0 ? graphics.cell.height : 1);
  // Rounds up, so a partly filled row counts: 50 pixels in cells of 20 give (50 + 19) / 20 = 3
  // rows.
  return (height + cell - 1) / cell;
}

std::string picture_painter::origin() const {
  if (row_ == 0 && column_ == 0) return "\x1b[H";
  // Terminal addresses count from 1, so row 4, column 12 becomes "5;13".
  return "\x1b[" + std::to_string(row_ + 1) + ";" + std::to_string(column_ + 1) + "H";
}

void picture_painter::erase_rows(std::string& out, std::size_t rows) const {
  if (column_ == 0) {
    out += origin();
    for (std::size_t r = 0; r < rows; ++r) out += "\x1b[2K\x1b[B";
    return;
  }
  for (std::size_t r = 0; r < rows; ++r) {
    // Erases only from the cursor to the line's end, so what stands left of the picture stays.
    out += "\x1b[" + std::to_string(row_ + r + 1) + ";" + std::to_string(column_ + 1) + "H\x1b[K";
  }
}

void picture_painter::show(std::string& out, const grey_picture& picture, std::size_t text_rows) {
  const bool kitty = graphics_.protocol == graphics_protocol::kitty;
  std::size_t erase = text_rows;
  // Smaller on either side is enough to leave old pixels uncovered; kitty needs no erasing, as its
  // old image goes by id.
  if (shown_ && !kitty && (picture.width < width_ || picture.height < height_)) {
    erase = std::max(erase, rows_of(height_, graphics_));
  }
  if (erase > 0) erase_rows(out, erase);
  // Needed even after erase_rows, which leaves the cursor on another row or further down.
  out += origin();
  // Swaps index 0 and 1 while a picture is shown; otherwise the last index is used again.
  const std::size_t id = shown_ ? 1 - id_ : id_;
  append_picture(out, picture, graphics_, ids_[id]);
  // id_ must still name the old image here, so it is updated only afterwards.
  if (kitty && shown_) out += kitty_delete(ids_[id_]);
  shown_ = true;
  id_ = id;
  width_ = picture.width;
  height_ = picture.height;
}

void picture_painter::hide(std::string& out) {
  if (!shown_) return;
  if (graphics_.protocol == graphics_protocol::kitty) {
    out += kitty_delete(ids_[id_]);
  } else {
    erase_rows(out, rows_of(height_, graphics_));
  }
  shown_ = false;
}

std::string picture_painter::leave_bytes() const {
  std::string bytes = string_terminator;
  if (graphics_.protocol == graphics_protocol::kitty) {
    // Both ids regardless of shown_, since a replacement cut short can leave either image behind.
    for (const std::uint32_t id : ids_) bytes += kitty_delete(id);
  }
  return bytes;
}

}  // namespace rawstretch
