// SPDX-License-Identifier: MIT
// The dialogue of rawhist --tune: draw, read a key or the mouse, move the
// bounds or change what is shown, until the user accepts the bounds or
// leaves.
#ifndef RAWSTRETCH_TUNE_RUN_H
#define RAWSTRETCH_TUNE_RUN_H

#include <optional>
#include <string>

#include "cell_histograms.h"
#include "held_image.h"
#include "histogram.h"
#include "level_mapping.h"
#include "picture_graphics.h"
#include "preview.h"
#include "terminal_hints.h"
#include "tune_io.h"

namespace rawstretch {

// How long the input has to stop for the coarse picture drawn while it came
// to be drawn in full: longer than the gaps between a held key's repeats
// (25 to 33 a second) and a drag's reports.
constexpr std::chrono::milliseconds input_pause{60};

struct tune_setup {
  stretch_bounds start{0, 0};
  // The bounds that clip clip_percent at each end.
  stretch_bounds suggested{0, 0};
  exact_percent clip_percent{5, 1};
  // Empty: chosen from the environment as --preview does, plain characters
  // where the terminal takes no escapes.
  std::optional<colour_mode> mode;
  graphics_request graphics = graphics_request::automatic;
  terminal_hints hints;
  // Why the picture is not in the terminal's pixels, for the status line;
  // empty where nothing keeps it from them.
  std::string picture_note;
};

// Shows the view on `terminal` from setup.start until Enter, and returns
// the bounds then shown, with the terminal restored. The picture: in the
// terminal's own graphics from `held` where there is one and the terminal
// has them (asked with the first draw, the picture in half blocks until it
// answers: see tune_terminal::ask), else in characters from `cells`.
// `counts` not empty. Throws a silent failure (exit_no_choice) when the user
// leaves, and failure when the terminal fails; the terminal is restored
// either way, no image of the view left on it. Input that has come already
// is acted on before the screen is drawn again, so that a quick drag draws
// once. Where input came while a frame went out (the terminal takes frames
// slower than the keys come), a sixel or iTerm2 picture is drawn coarse
// (make_coarse_picture), fewer bytes for the terminal to read, until no
// input has been read for input_pause; then it is drawn in full.
stretch_bounds run_tune(tune_io& terminal, const cell_histograms& cells,
                        const std::optional<held_image>& held, const level_counts& counts,
                        const tune_setup& setup);

}  // namespace rawstretch

#endif
