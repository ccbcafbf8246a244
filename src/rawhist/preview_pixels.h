// SPDX-License-Identifier: MIT
// rawhist --preview in the terminal's own graphics: the held image fitted
// into the preview's cells, in pixels, printed where the character picture
// would be.
#ifndef RAWSTRETCH_PREVIEW_PIXELS_H
#define RAWSTRETCH_PREVIEW_PIXELS_H

#include <cstdio>
#include <optional>
#include <string>

#include "console.h"
#include "held_image.h"
#include "level_mapping.h"
#include "picture_graphics.h"

namespace rawstretch {

// The picture for a terminal of `terminal` cells (zeros: not known) drawn
// with `graphics` (not none) in at most `width` x `height` cells, and at
// least a row less than the terminal's height: the line that names it in
// the report ("Preview (W x H pixels, PROTOCOL):") and the picture. With a
// stretch, each screen pixel is the mean of the stretched image pixels it
// covers, as rawstretch writes them.
struct pixel_preview {
  std::string heading;
  std::string picture;
};
pixel_preview make_pixel_preview(const held_image& held,
                                 const std::optional<stretch_bounds>& stretch,
                                 const picture_graphics& graphics, int width, int height,
                                 terminal_size terminal);

// What --preview draws for `request` on `out`: the terminal asked, where
// that is for it to say, and the picture made; nothing where it is drawn in
// characters (the terminal has no graphics, or `out` is no terminal, even
// with a protocol named).
std::optional<pixel_preview> preview_in_pixels(const held_image& held,
                                               const std::optional<stretch_bounds>& stretch,
                                               graphics_request request,
                                               const terminal_hints& hints, int width, int height,
                                               std::FILE* out);

}  // namespace rawstretch

#endif
