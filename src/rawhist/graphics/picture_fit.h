// SPDX-License-Identifier: MIT
// A picture fitted into an area of screen pixels, the aspect ratio kept:
// a larger one reduced by averaging what each screen pixel covers, a
// smaller one enlarged by a whole factor with square, sharp pixels; and the
// actual pixels (one image pixel to a screen pixel) around a point.
#ifndef RAWSTRETCH_GRAPHICS_PICTURE_FIT_H
#define RAWSTRETCH_GRAPHICS_PICTURE_FIT_H

#include <cstddef>
#include <cstdint>

#include "picture.h"

namespace rawstretch {

// Where a picture of image_width x image_height goes in the area.
struct picture_fit {
  std::size_t image_width = 0;
  std::size_t image_height = 0;
  std::size_t width = 0;   // on the screen, no more than the area's width
  std::size_t height = 0;  // no more than the area's height
  // Each image pixel a square of factor x factor screen pixels (1: the
  // picture fits as it is); 0 where the picture is reduced.
  std::size_t factor = 0;
};

// Sides below 2^31. Where the picture fits (both sides within the area) it
// is enlarged by the largest whole factor that still fits (1 at least);
// else it is reduced to the largest size of the same aspect that fits: the
// side that limits fills the area, the other is the image's scaled by the
// same ratio, rounded down, one pixel at least. An empty image or area
// gives 0 x 0.
picture_fit fit_into(std::size_t image_width, std::size_t image_height, std::size_t area_width,
                     std::size_t area_height);

// The picture as fit_into places it, of fit.width x fit.height pixels.
// Enlarged: each pixel repeated factor x factor times (nearest neighbour).
// Reduced: each screen pixel the mean of the image it covers, by area:
// screen column i covers the image from i * w / W to (i + 1) * w / W (w and W
// the image's and the screen picture's widths, fractions kept, likewise for
// the rows), so an image pixel on a boundary counts in both screen pixels
// with the share of it each covers. The mean is computed exactly in integers
// (weights in units of 1/W of an image pixel across and 1/H down, each
// screen pixel's weights summing to w * h) and rounded to the nearest level,
// halves up. With an overlay, a screen pixel is clipped_low where half or
// more of its area is, else clipped_high where half or more of it is, else
// none: the rule of the half-block view, by area.
grey_picture fit_picture(const grey_picture& image, std::size_t area_width,
                         std::size_t area_height);

// The same into `out`, whose memory is reused: a redraw that fits a
// picture of the same size again allocates nothing. `out` is not `image`.
void fit_picture(const grey_picture& image, std::size_t area_width, std::size_t area_height,
                 grey_picture& out);

// A picture whose rows are made as they are read: fit_source asks for each
// row once, from the top, its levels and then, where the picture has an
// overlay, its marks; what a call returns is read before the next call. A
// redraw of --tune maps the image's levels through the stretch row by row
// this way, with no copy of the whole image.
class picture_source {
 public:
  virtual ~picture_source() = default;
  virtual std::size_t width() const = 0;
  virtual std::size_t height() const = 0;
  virtual bool has_overlay() const = 0;
  // Row y's width() levels.
  virtual const std::uint8_t* levels(std::size_t y) = 0;
  // Row y's width() marks (only with has_overlay()).
  virtual const overlay_class* marks(std::size_t y) = 0;
};

// As fit_picture, of the picture `source` makes.
void fit_source(picture_source& source, std::size_t area_width, std::size_t area_height,
                grey_picture& out);

struct picture_point {
  std::size_t x = 0;
  std::size_t y = 0;
};

// The image pixel at the centre of the screen pixel (x, y) of a fitted
// picture (x < fit.width, y < fit.height): for an enlarged picture the
// pixel repeated there, for a reduced one the pixel under its centre.
picture_point image_point(const picture_fit& fit, std::size_t x, std::size_t y);

struct picture_rect {
  std::size_t left = 0;
  std::size_t top = 0;
  std::size_t width = 0;
  std::size_t height = 0;
};

// The part of an image_width x image_height picture that shows at one image
// pixel to a screen pixel in the area: as much of the image as fits, centred
// on `centre` (clamped into the image) and moved back inside the image
// where it would reach beyond an edge. An image smaller than the area
// shows whole.
picture_rect actual_pixels_rect(std::size_t image_width, std::size_t image_height,
                                std::size_t area_width, std::size_t area_height,
                                picture_point centre);

// The pixels of `rect` (inside the image) as a picture of their own, with
// their overlay where the image has one.
grey_picture crop_picture(const grey_picture& image, const picture_rect& rect);

}  // namespace rawstretch

#endif
