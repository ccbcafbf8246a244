// SPDX-License-Identifier: MIT
// The bytes that put rawhist's picture on a terminal with its own graphics:
// --tune's, which a redraw replaces in place and every way out takes away,
// and --preview's, which stays among the text it is printed with.
#ifndef RAWSTRETCH_PICTURE_PAINTER_H
#define RAWSTRETCH_PICTURE_PAINTER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture.h"
#include "picture_graphics.h"

namespace rawstretch {

// The kitty image ids of --tune's pictures, taken in turn: the image's,
// and the histogram's.
constexpr std::uint32_t tune_image_ids[2] = {0x72480001, 0x72480002};
constexpr std::uint32_t tune_histogram_ids[2] = {0x72480003, 0x72480004};

// The rows of character cells `height` pixels take.
std::size_t rows_of(std::size_t height, const picture_graphics& graphics);

// A picture of --tune, in graphics.protocol (not none): the image at the
// screen's top left, or one placed elsewhere (the histogram), under kitty
// ids of its own.
class picture_painter {
 public:
  explicit picture_painter(const picture_graphics& graphics,
                           const std::uint32_t (&ids)[2] = tune_image_ids)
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
  const std::uint32_t (&ids_)[2];
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  bool shown_ = false;
  std::size_t id_ = 0;  // the index in ids_ of the one shown
  std::size_t width_ = 0;
  std::size_t height_ = 0;
};

// Appends the bytes that show `picture` (not empty) at the start of the
// line the cursor is on, as part of text printed there: the rows it takes
// made first (scrolling the screen where they go past its foot, so that
// drawing it never does), the picture drawn from their top, and the cursor
// left at the start of the line after it. It stays where it is drawn (a
// kitty image without an id); its height is below the screen's by a row.
void append_inline_picture(std::string& out, const grey_picture& picture,
                           const picture_graphics& graphics);

}  // namespace rawstretch

#endif
