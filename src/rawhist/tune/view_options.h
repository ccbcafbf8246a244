// SPDX-License-Identifier: MIT
// What the --tune view is asked to show, and what it needs of a picture in
// the terminal's own graphics.
#ifndef RAWSTRETCH_VIEW_OPTIONS_H
#define RAWSTRETCH_VIEW_OPTIONS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rawstretch {

// What the layout needs of a picture drawn in the terminal's own
// graphics: the image's size, a cell's in screen pixels (both above 0),
// and the largest picture the terminal takes (sixel's limit).
struct pixel_picture_area {
  std::size_t image_width = 0;
  std::size_t image_height = 0;
  std::size_t cell_width = 1;
  std::size_t cell_height = 1;
  std::size_t most_width = SIZE_MAX;
  std::size_t most_height = SIZE_MAX;
};

// What the view shows besides the bounds.
struct view_options {
  bool clipping = false;    // the pixels the stretch clips painted
  bool before = false;      // the picture as the file holds it, not stretched
  bool log_counts = false;  // the histogram's counts on a logarithmic scale
  bool help = false;        // the keys and mouse actions over the view
  // The picture drawn with the terminal's own graphics: its rows left empty
  // here.
  bool pixels = false;
  // The bar chart drawn with them too: its rows left empty (its marks and
  // levels stay text).
  bool histogram_pixels = false;
  // Where given, the picture's rows and columns are those the picture in
  // pixels takes (see layout_view).
  std::optional<pixel_picture_area> pixel_area;
  // The picture shown at one held pixel to a screen pixel, each held pixel
  // standing for zoom x zoom of the image's (1: actual pixels); 0: fitted.
  std::size_t zoom = 0;
  // Status fields shown after the bounds (the level under the pointer, the
  // region in use), each with the spaces before it.
  std::vector<std::string> notes;
  // Said at the end of the status line where given (why the picture is not
  // in the terminal's pixels), the legend and the last fields making way.
  std::string note;
};

}  // namespace rawstretch

#endif
