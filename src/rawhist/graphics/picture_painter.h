// SPDX-License-Identifier: MIT
// The bytes that put a picture on a terminal with its own graphics and
// replace it in place, and those that take it away.
#ifndef RAWSTRETCH_GRAPHICS_PICTURE_PAINTER_H
#define RAWSTRETCH_GRAPHICS_PICTURE_PAINTER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "picture.h"
#include "picture_graphics.h"

namespace rawstretch {

// The rows of character cells `height` pixels take.
std::size_t rows_of(std::size_t height, const picture_graphics& graphics);

// Appends the escape that draws `picture` at the cursor in
// graphics.protocol (nothing for none); a kitty image under `kitty_id`
// (0: none, the image kept only as placed).
void append_picture(std::string& out, const grey_picture& picture, const picture_graphics& graphics,
                    std::uint32_t kitty_id);

// Two kitty image ids of one picture, taken in turn, so that a new picture
// is sent before the one shown is deleted; each not 0, and no other
// painter's on the same screen.
using kitty_id_pair = std::array<std::uint32_t, 2>;

// One picture on the screen in graphics.protocol (not none), at the top
// left or placed elsewhere, under kitty ids of its own.
class picture_painter {
 public:
  picture_painter(const picture_graphics& graphics, kitty_id_pair ids)
      : graphics_(graphics), ids_(ids) {}

  // The picture shown from character cell (row, column), counted from 0,
  // from the next show on. Its rows are erased from that column to the
  // line's end.
  void place(std::size_t row, std::size_t column) {
    row_ = row;
    column_ = column;
  }

  // Appends the bytes that show `picture` (not empty) in place of the one
  // shown, with no moment without one: kitty's image sent under the id not
  // shown, then the one shown deleted; sixel and iTerm2 drawn over it, the
  // rows of the one shown erased first where the new one does not cover it
  // all. The first `text_rows` rows hold text (half blocks, the help) that
  // is erased first. The cursor is left where the protocol leaves it.
  void show(std::string& out, const grey_picture& picture, std::size_t text_rows = 0);

  // Appends the bytes that take the picture shown away, if any: kitty's
  // image deleted, the rows of a sixel or iTerm2 picture erased.
  void hide(std::string& out);

  // Nothing of the picture shows any more: the screen was cleared or left.
  void forget() { shown_ = false; }

  bool shown() const { return shown_; }

  // What every way out writes before leaving the view, whatever was sent
  // and however much of it: ST, which ends an escape string cut short (an
  // image half sent), then for kitty both of its ids' images deleted.
  std::string leave_bytes() const;

 private:
  void erase_rows(std::string& out, std::size_t rows) const;

  // The escape that moves the cursor to the picture's top left.
  std::string origin() const;

  picture_graphics graphics_;
  kitty_id_pair ids_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  bool shown_ = false;
  std::size_t id_ = 0;  // the index in ids_ of the one shown
  std::size_t width_ = 0;
  std::size_t height_ = 0;
};

}  // namespace rawstretch

#endif
