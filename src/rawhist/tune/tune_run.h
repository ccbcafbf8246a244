// SPDX-License-Identifier: MIT
// The dialogue of rawhist --tune: draw, read a key or the mouse, move the
// bounds or change what is shown, until the user accepts the bounds or
// leaves.
#ifndef RAWSTRETCH_TUNE_RUN_H
#define RAWSTRETCH_TUNE_RUN_H

#include <optional>

#include "histogram.h"
#include "level_mapping.h"
#include "preview.h"
#include "cell_histograms.h"
#include "tune_terminal.h"

namespace rawstretch {

// Shows the view on `terminal` from `start` until Enter, and returns the
// bounds then shown, with the terminal restored. `suggested`: the bounds
// that clip `clip_percent` at each end; `counts` not empty. `mode` empty:
// chosen from the environment as --preview does, plain characters where
// the terminal takes no escapes. Throws a silent failure (exit_no_choice)
// when the user leaves, and failure when the terminal fails; the terminal
// is restored either way. Input that has come already is acted on before
// the screen is drawn again, so that a quick drag draws once.
stretch_bounds run_tune(tune_terminal& terminal, const cell_histograms& cells,
                        const level_counts& counts, stretch_bounds start, stretch_bounds suggested,
                        exact_percent clip_percent, std::optional<colour_mode> mode);

}  // namespace rawstretch

#endif
