// SPDX-License-Identifier: MIT
// A picture in sixel: DCS q, raster attributes giving its exact size at
// square pixels, the colour registers it uses defined in RGB percent, the
// bands of six rows (each painted whole first, stretches of columns in the
// register most of their pixels have, the others drawn over it), ST.
// Sixel colours are whole percents, so a grey picture shows at most 101
// greys; fewer where the terminal has fewer registers.
#ifndef RAWSTRETCH_GRAPHICS_SIXEL_IMAGE_H
#define RAWSTRETCH_GRAPHICS_SIXEL_IMAGE_H

#include <cstdint>
#include <string>

#include "picture.h"

namespace rawstretch {

// The colour registers a terminal has where it does not say (xterm as a
// VT340 and mlterm report theirs: 1024 or as configured).
constexpr int default_sixel_registers = 256;

// The percent of grey level `level`, rounded to the nearest (never a tie).
constexpr int sixel_percent(std::uint8_t level) { return (level * 100 + 127) / 255; }

// The percent of each overlay colour's component, rounded likewise.
constexpr int sixel_percent_of(std::uint8_t component) { return sixel_percent(component); }

struct sixel_options {
  // The terminal's colour registers; register numbers stay below it, since
  // a terminal wraps larger ones onto others. Taken as 2 where smaller.
  int registers = default_sixel_registers;
};

// How many greys a picture has with `registers` registers: 101 (each
// percent) where they allow, else the registers less the two overlay
// colours where the picture has an overlay and the registers number 4 or
// more, else all of the registers (the overlay then drawn in grey).
int sixel_grey_count(int registers, bool overlay);

// The grey register (0 .. greys - 1) that level `level` takes with `greys`
// greys: the nearest of greys evenly spaced from black to white, halves up.
// Register k is k * 100 / (greys - 1) percent, rounded to the nearest.
int sixel_grey_register(std::uint8_t level, int greys);
int sixel_grey_register_percent(int k, int greys);

// The sixel image of `picture` (not empty), to be written where the cursor
// is. Grey registers are numbered 0 .. greys - 1 as above, the overlay's
// blue and red the two after them; only those the picture uses are
// defined. Pixels with no sixel of their own keep what is behind them
// (P2 = 1); every pixel of the picture has one.
std::string sixel_image(const grey_picture& picture, const sixel_options& options = {});

// The same appended to `out`. Its working memory is kept for the thread and
// reused, so that a redraw of the same size allocates nothing new but what
// `out` lacks.
void append_sixel_image(std::string& out, const grey_picture& picture,
                        const sixel_options& options = {});

}  // namespace rawstretch

#endif
