// SPDX-License-Identifier: MIT
#include "tune_run.h"

#include <cstdlib>

#include "failure.h"
#include "tune_view.h"

namespace rawstretch {

// Redraws the view from the histograms, without the image, after each key that moves a bound and
// each resize or resume. The accept key returns the bounds and the leave key throws a silent
// failure, both once finish() has put the terminal back.
stretch_bounds run_tune(tune_terminal& terminal, const cell_histograms& cells,
                        const level_counts& counts, stretch_bounds start, stretch_bounds suggested,
                        std::optional<colour_mode> mode) {
  terminal.start();
  colour_mode shown_mode = mode.value_or(
      automatic_mode(true, std::getenv("NO_COLOR"), std::getenv("COLORTERM"), std::getenv("TERM")));
  if (!terminal.escapes()) shown_mode = colour_mode::ascii;
  stretch_bounds bounds = start;
  terminal.draw(render_view(cells, counts, bounds, terminal.size(), shown_mode));
  for (;;) {
    const tune_event event = terminal.next();
    if (event.what == tune_event::kind::key) {
      if (event.key.action == tune_action::accept) break;
      if (event.key.action == tune_action::leave) {
        terminal.finish();
        throw failure::silent(exit_no_choice);
      }
      const stretch_bounds moved = apply_key(event.key, bounds, suggested);
      // Bounds left as they were need no redraw. Resized and resumed events bypass this test,
      // because they need one even with the same bounds.
      if (moved.low == bounds.low && moved.high == bounds.high) continue;
      bounds = moved;
    }
    terminal.draw(render_view(cells, counts, bounds, terminal.size(), shown_mode));
  }
  terminal.finish();
  return bounds;
}

}  // namespace rawstretch
