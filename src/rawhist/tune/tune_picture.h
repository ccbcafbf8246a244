// SPDX-License-Identifier: MIT
// The picture of rawhist --tune in the terminal's own graphics, made from
// the held image for each redraw: its levels mapped through the stretch (or
// as the file holds them), the pixels the stretch clips marked where asked,
// fitted into the picture's area of screen pixels, or shown at one held
// pixel to a screen pixel around a point; and the held pixel under a point
// of the screen.
#ifndef RAWSTRETCH_TUNE_PICTURE_H
#define RAWSTRETCH_TUNE_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <optional>

#include "held_image.h"
#include "level_mapping.h"
#include "picture.h"
#include "picture_fit.h"

namespace rawstretch {

struct tune_picture_request {
  stretch_bounds bounds{0, 0};
  bool before = false;         // the levels as the file holds them
  bool clipping = false;       // the pixels the stretch clips marked
  std::size_t area_width = 0;  // the picture's area, in screen pixels
  std::size_t area_height = 0;
  // Empty: the whole picture fitted into the area. Else the held pixels
  // around this one, one to a screen pixel.
  std::optional<picture_point> centre;
};

struct tune_picture {
  grey_picture picture;  // to show from the area's top left
  bool zoomed = false;
  picture_fit fit;    // fitted: where the held image goes
  picture_rect rect;  // zoomed: the held pixels shown
};

// The picture of `held` for `request` into `out`, whose memory is reused.
// Each screen pixel of a reduced picture is the mean of the mapped levels of
// the image pixels it covers (fit_picture), marked blue or red where half or
// more of them clip at that end (clipped_by, as the half-block view marks
// its pixels); an enlarged or zoomed one shows each held pixel mapped.
void make_tune_picture(const held_image& held, const tune_picture_request& request,
                       tune_picture& out);

// The held pixel shown at screen pixel (x, y) from the picture's top left;
// nothing where the picture does not cover it.
std::optional<picture_point> held_pixel_at(const tune_picture& shown, std::int64_t x,
                                           std::int64_t y);

// The centre of the held pixels that show around `centre` in an area of
// area_width x area_height screen pixels: `centre` itself, unless the part
// shown would reach past an edge of the image, then the centre of the part
// kept inside it, so that a drag back from an edge moves it at once.
picture_point settled_centre(std::size_t held_width, std::size_t held_height,
                             std::size_t area_width, std::size_t area_height, picture_point centre);

}  // namespace rawstretch

#endif
