// SPDX-License-Identifier: MIT
#include "tune_run.h"

#include <cstdlib>

#include "failure.h"
#include "picture_painter.h"
#include "tune_picture.h"
#include "tune_state.h"
#include "tune_view.h"

namespace rawstretch {

namespace {

bool same_point(const std::optional<picture_point>& a, const std::optional<picture_point>& b) {
  return a.has_value() == b.has_value() && (!a || (a->x == b->x && a->y == b->y));
}

// Whether the screens of the two states are alike.
bool draws_the_same(const tune_state& a, const tune_state& b) {
  return a.bounds.low == b.bounds.low && a.bounds.high == b.bounds.high &&
         a.shown.clipping == b.shown.clipping && a.shown.before == b.shown.before &&
         a.shown.log_counts == b.shown.log_counts && a.shown.help == b.shown.help &&
         a.zoomed == b.zoomed && (!a.zoomed || same_point(a.centre, b.centre));
}

// The picture in the terminal's own graphics, as the view draws it.
class pixel_picture {
 public:
  pixel_picture(const held_image& held, const picture_graphics& graphics)
      : held_(held), graphics_(graphics), painter_(graphics) {}

  const picture_graphics& graphics() const { return graphics_; }

  // What the layout needs of the picture.
  pixel_picture_area area() const {
    pixel_picture_area a;
    a.image_width = held_.width();
    a.image_height = held_.height();
    a.cell_width = static_cast<std::size_t>(graphics_.cell.width);
    a.cell_height = static_cast<std::size_t>(graphics_.cell.height);
    if (graphics_.protocol == graphics_protocol::sixel && graphics_.sixel_limit) {
      a.most_width = static_cast<std::size_t>(graphics_.sixel_limit->width);
      a.most_height = static_cast<std::size_t>(graphics_.sixel_limit->height);
    }
    return a;
  }

  // The layout of a screen of `size` with this picture.
  view_layout layout(const cell_histograms& cells, terminal_size size) const {
    return layout_view(cells, size, area());
  }
  std::string leave_bytes() const { return painter_.leave_bytes(); }

  // The area of screen pixels the picture has in `layout`.
  void area_of(const view_layout& layout, std::size_t& width, std::size_t& height) const {
    width = layout.columns * static_cast<std::size_t>(graphics_.cell.width);
    height = layout.picture_rows * static_cast<std::size_t>(graphics_.cell.height);
    if (graphics_.protocol == graphics_protocol::sixel && graphics_.sixel_limit) {
      width = std::min(width, static_cast<std::size_t>(graphics_.sixel_limit->width));
      height = std::min(height, static_cast<std::size_t>(graphics_.sixel_limit->height));
    }
  }

  // The zoomed state's centre where the part shown stays inside the image.
  void settle(tune_state& state, const view_layout& layout) const {
    if (!state.zoomed) return;
    std::size_t width = 0;
    std::size_t height = 0;
    area_of(layout, width, height);
    const std::size_t w = held_.width();
    const std::size_t h = held_.height();
    state.centre =
        settled_centre(w, h, width, height, state.centre.value_or(picture_point{w / 2, h / 2}));
  }

  // The pointer at cell (column, row), over the picture last shown.
  picture_pointer pointer_at(int column, int row) const {
    picture_pointer p;
    p.x = std::int64_t{column} * graphics_.cell.width + graphics_.cell.width / 2;
    p.y = std::int64_t{row} * graphics_.cell.height + graphics_.cell.height / 2;
    if (painter_.shown()) p.on = held_pixel_at(shown_, p.x, p.y);
    return p;
  }

  // The frame for `state` on a screen of `size`: the text, and the picture
  // (or, with the help, none). With `full`, everything is drawn anew on a
  // cleared screen.
  std::string frame(const cell_histograms& cells, const level_counts& counts, level_range levels,
                    const tune_state& state, terminal_size size, colour_mode mode, bool full) {
    const view_layout layout = layout_view(cells, size, area());
    view_options options = state.shown;
    options.pixels = true;
    options.pixel_area = area();
    options.zoom = state.zoomed ? 1 : 0;
    const std::string text = render_view(cells, counts, levels, state.bounds, size, mode, options);
    std::string out;
    if (full) {
      painter_.hide(out);
      out += "\x1b[H\x1b[2J";
      painter_.forget();
      text_rows_ = 0;
    }
    if (state.shown.help || layout.picture_rows == 0) {
      painter_.hide(out);
      out += screen_update(text, size);
      text_rows_ = layout.picture_rows;
      return out;
    }
    out += screen_update(text, size, layout.picture_rows);
    tune_picture_request request;
    request.bounds = state.bounds;
    request.before = state.shown.before;
    request.clipping = state.shown.clipping;
    area_of(layout, request.area_width, request.area_height);
    if (state.zoomed) request.centre = state.centre;
    make_tune_picture(held_, request, shown_);
    if (shown_.picture.width > 0) {
      painter_.show(out, shown_.picture, text_rows_);
    } else {
      painter_.hide(out);
    }
    text_rows_ = 0;
    return out;
  }

  // The picture's rows hold text (the half blocks before the terminal
  // answered): erased before the picture is shown.
  void rows_hold_text(std::size_t rows) { text_rows_ = rows; }

 private:
  const held_image& held_;
  picture_graphics graphics_;
  picture_painter painter_;
  tune_picture shown_;
  std::size_t text_rows_ = 0;
};

}  // namespace

stretch_bounds run_tune(tune_terminal& terminal, const cell_histograms& cells,
                        const std::optional<held_image>& held, const level_counts& counts,
                        const tune_setup& setup) {
  terminal.start();
  colour_mode shown_mode = setup.mode.value_or(automatic_mode_from_environment(true));
  if (!terminal.escapes()) shown_mode = colour_mode::ascii;
  const tune_choices choices = make_choices(counts, setup.suggested, setup.clip_percent);
  const level_range levels = histogram_levels(counts, setup.start, setup.suggested);
  tune_state state;
  state.bounds = setup.start;
  state.shown.note = setup.picture_note;
  state.next_preset = choices.first_preset;

  // The picture in the terminal's own graphics, once it is known that the
  // terminal has them: asked with the first draw, or, where it cannot be
  // asked, as named.
  std::optional<pixel_picture> pixels;
  const auto use_graphics = [&](const terminal_replies& replies) {
    const picture_graphics graphics = decide_graphics(setup.graphics, setup.hints, replies,
                                                      terminal.size(), terminal.pixels());
    if (graphics.protocol == graphics_protocol::none) return false;
    pixels.emplace(*held, graphics);
    terminal.on_leave(pixels->leave_bytes());
    state.pixels = true;
    return true;
  };
  if (held && terminal.escapes() && !characters_requested(setup.graphics)) {
    if (should_ask_terminal(setup.graphics, setup.hints) && terminal.can_ask()) {
      // ST first on every way out, should the queries be cut short.
      terminal.on_leave("\x1b\\");
      terminal.ask(graphics_queries(), graphics_answer_deadline);
    } else if (setup.graphics != graphics_request::automatic) {
      (void)use_graphics({});
    }
  }

  const auto draw = [&](bool full) {
    const terminal_size size = terminal.size();
    if (pixels) {
      pixels->settle(state, pixels->layout(cells, size));
      terminal.draw(pixels->frame(cells, counts, levels, state, size, shown_mode, full));
      return;
    }
    const std::string screen =
        render_view(cells, counts, levels, state.bounds, size, shown_mode, state.shown);
    terminal.draw(terminal.escapes() ? screen_update(screen, size) : screen);
  };
  draw(false);
  bool stale = false;  // the screen shows an earlier state
  bool full = false;   // to be drawn anew on a cleared screen
  for (;;) {
    const tune_event event = terminal.next();
    if (event.what == tune_event::kind::key) {
      const tune_key& key = event.key;
      std::optional<level_range> pointer;
      std::optional<picture_pointer> on_picture;
      if (key.action == tune_action::press || key.action == tune_action::drag ||
          key.action == tune_action::release) {
        pointer = levels_under_pointer(
            cells, levels, terminal.size(), key.column, key.row, key.action != tune_action::press,
            pixels ? std::optional<pixel_picture_area>(pixels->area()) : std::nullopt);
        if (pixels) on_picture = pixels->pointer_at(key.column, key.row);
      }
      const tune_outcome outcome = react(state, key, choices, pointer, on_picture);
      if (outcome.ends == tune_outcome::end::accept) break;
      if (outcome.ends == tune_outcome::end::leave) {
        terminal.finish();
        throw failure::silent(exit_no_choice);
      }
      tune_state next = outcome.state;
      if (pixels) pixels->settle(next, pixels->layout(cells, terminal.size()));
      if (!draws_the_same(next, state)) stale = true;
      state = next;
    } else if (event.what == tune_event::kind::answered) {
      if (use_graphics(terminal.replies())) {
        // The half blocks drawn meanwhile make way for the picture; rows
        // of them below its rows are written over by the bar chart.
        pixels->rows_hold_text(pixels->layout(cells, terminal.size()).picture_rows);
        stale = true;
      }
    } else {
      // A new size or a screen entered again (POSIX tells the two apart
      // by neither): the picture and the text around it drawn anew on a
      // cleared screen, any image of ours taken away first.
      stale = true;
      if (pixels) full = true;
    }
    if (stale && !terminal.pending()) {
      draw(full);
      stale = full = false;
    }
  }
  terminal.finish();
  return state.bounds;
}

}  // namespace rawstretch
