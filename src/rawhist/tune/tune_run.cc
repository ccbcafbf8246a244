// SPDX-License-Identifier: MIT
#include "tune_run.h"

#include <cstdlib>

#include "failure.h"
#include "tune_state.h"
#include "tune_view.h"

namespace rawstretch {

namespace {

// Whether the screens of the two states are alike.
bool draws_the_same(const tune_state& a, const tune_state& b) {
  return a.bounds.low == b.bounds.low && a.bounds.high == b.bounds.high &&
         a.shown.clipping == b.shown.clipping && a.shown.before == b.shown.before &&
         a.shown.log_counts == b.shown.log_counts && a.shown.help == b.shown.help;
}

}  // namespace

stretch_bounds run_tune(tune_terminal& terminal, const cell_histograms& cells,
                        const level_counts& counts, stretch_bounds start, stretch_bounds suggested,
                        exact_percent clip_percent, std::optional<colour_mode> mode) {
  terminal.start();
  colour_mode shown_mode = mode.value_or(automatic_mode_from_environment(true));
  if (!terminal.escapes()) shown_mode = colour_mode::ascii;
  const tune_choices choices = make_choices(counts, suggested, clip_percent);
  const level_range levels = histogram_levels(counts, start, suggested);
  tune_state state;
  state.bounds = start;
  state.next_preset = choices.first_preset;
  const auto draw = [&] {
    const terminal_size size = terminal.size();
    const std::string screen =
        render_view(cells, counts, levels, state.bounds, size, shown_mode, state.shown);
    terminal.draw(terminal.escapes() ? screen_update(screen, size) : screen);
  };
  draw();
  bool stale = false;  // the screen shows an earlier state
  for (;;) {
    const tune_event event = terminal.next();
    if (event.what == tune_event::kind::key) {
      const tune_key& key = event.key;
      std::optional<level_range> pointer;
      if (key.action == tune_action::press || key.action == tune_action::drag ||
          key.action == tune_action::release) {
        pointer = levels_under_pointer(cells, levels, terminal.size(), key.column, key.row,
                                       key.action != tune_action::press);
      }
      const tune_outcome outcome = react(state, key, choices, pointer);
      if (outcome.ends == tune_outcome::end::accept) break;
      if (outcome.ends == tune_outcome::end::leave) {
        terminal.finish();
        throw failure::silent(exit_no_choice);
      }
      if (!draws_the_same(outcome.state, state)) stale = true;
      state = outcome.state;
    } else {
      stale = true;
    }
    if (stale && !terminal.pending()) {
      draw();
      stale = false;
    }
  }
  terminal.finish();
  return state.bounds;
}

}  // namespace rawstretch
