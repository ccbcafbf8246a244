// SPDX-License-Identifier: MIT
#include "tune_run.h"

#include <algorithm>
#include <cstdlib>

#include "block_readout.h"
#include "coarse_picture.h"
#include "failure.h"
#include "histogram_picture.h"
#include "picture_painter.h"
#include "pointer_readout.h"
#include "region_counts.h"
#include "screen_update.h"
#include "tune_picture.h"
#include "tune_state.h"
#include "tune_view.h"

namespace rawstretch {

namespace {

bool pointer_action(tune_action action) {
  return action == tune_action::press || action == tune_action::drag ||
         action == tune_action::release || action == tune_action::hover;
}

bool same_point(const std::optional<picture_point>& a, const std::optional<picture_point>& b) {
  return a.has_value() == b.has_value() && (!a || (a->x == b->x && a->y == b->y));
}

bool same_cell(const std::optional<screen_cell>& a, const std::optional<screen_cell>& b) {
  return a.has_value() == b.has_value() && (!a || (a->column == b->column && a->row == b->row));
}

bool same_rect(const std::optional<picture_rect>& a, const std::optional<picture_rect>& b) {
  return a.has_value() == b.has_value() && (!a || (a->left == b->left && a->top == b->top &&
                                                   a->width == b->width && a->height == b->height));
}

// Whether the screens of the two states are alike.
bool draws_the_same(const tune_state& a, const tune_state& b) {
  return a.bounds.low == b.bounds.low && a.bounds.high == b.bounds.high &&
         a.shown.clipping == b.shown.clipping && a.shown.before == b.shown.before &&
         a.shown.log_counts == b.shown.log_counts && a.shown.help == b.shown.help &&
         a.zoomed == b.zoomed && (!a.zoomed || same_point(a.centre, b.centre)) &&
         same_cell(a.over, b.over) && a.marking.has_value() == b.marking.has_value() &&
         (!a.marking || same_cell(a.marking->to, b.marking->to)) && same_rect(a.region, b.region);
}

std::string size_of(const picture_rect& rect) {
  return std::to_string(rect.width) + " x " + std::to_string(rect.height);
}

// Its size and where its top left is in the image.
std::string size_and_place(const picture_rect& rect) {
  return size_of(rect) + " at " + std::to_string(rect.left) + "," + std::to_string(rect.top);
}

// Whether two requests make the same picture.
bool same_request(const tune_picture_request& a, const tune_picture_request& b) {
  return a.bounds.low == b.bounds.low && a.bounds.high == b.bounds.high && a.before == b.before &&
         a.clipping == b.clipping && a.area_width == b.area_width &&
         a.area_height == b.area_height && same_point(a.centre, b.centre);
}

// Whether two requests make the same bar chart.
bool same_request(const histogram_picture_request& a, const histogram_picture_request& b) {
  return a.levels.first == b.levels.first && a.levels.last == b.levels.last &&
         a.bounds.low == b.bounds.low && a.bounds.high == b.bounds.high &&
         a.log_counts == b.log_counts && a.width == b.width && a.height == b.height;
}

// The pointer at cell (column, row) over the half blocks' picture of
// `layout`; with `levels`, the lowest and highest level under it where it
// is on the picture.
picture_pointer block_pointer_at(const cell_histograms& cells, const view_layout& layout,
                                 int column, int row, bool levels = false) {
  picture_pointer p;
  p.block = image_rect_of(cells, block_under(cells, layout, column, row, true));
  const cell_block under = block_under(cells, layout, column, row);
  if (under.columns == 0) return p;
  const picture_rect rect = image_rect_of(cells, under);
  p.on = picture_point{rect.left, rect.top};
  if (levels) {
    const level_counts counts = counts_of(cells, under);
    if (counts.total() > 0) p.levels = level_range{min_level(counts), max_level(counts)};
  }
  return p;
}

// The status fields for `state` over the half blocks' picture of
// `layout`: the level under the pointer, the region being marked or in use.
std::vector<std::string> block_notes(const cell_histograms& cells, const view_layout& layout,
                                     const tune_state& state) {
  std::vector<std::string> fields;
  if (state.shown.help) return fields;
  if (state.marking) {
    const cell_block a =
        block_under(cells, layout, state.marking->from.column, state.marking->from.row, true);
    const cell_block b =
        block_under(cells, layout, state.marking->to.column, state.marking->to.row, true);
    cell_block both;
    both.column = std::min(a.column, b.column);
    both.row = std::min(a.row, b.row);
    both.columns = std::max(a.column + a.columns, b.column + b.columns) - both.column;
    both.rows = std::max(a.row + a.rows, b.row + b.rows) - both.row;
    fields.push_back("  marking " + size_of(image_rect_of(cells, both)));
  } else if (state.region) {
    fields.push_back("  region " + size_and_place(*state.region));
  }
  if (state.over) {
    const cell_block under = block_under(cells, layout, state.over->column, state.over->row);
    const level_counts counts = counts_of(cells, under);
    if (counts.total() > 0) {
      fields.push_back(block_field(image_rect_of(cells, under), counts, state.bounds));
    }
  }
  return fields;
}

// The kitty image ids of the view's pictures: the image's, and the bar
// chart's.
constexpr kitty_id_pair image_ids = {0x72480001, 0x72480002};
constexpr kitty_id_pair histogram_ids = {0x72480003, 0x72480004};

// The picture in the terminal's own graphics, as the view draws it.
class pixel_picture {
 public:
  pixel_picture(const held_image& held, const picture_graphics& graphics)
      : held_(held),
        graphics_(graphics),
        painter_(graphics, image_ids),
        histogram_painter_(graphics, histogram_ids) {}

  const picture_graphics& graphics() const { return graphics_; }

  // Whether coarse pictures keep up with the keys better: where the
  // terminal's time follows the bytes it reads (sixel, iTerm2). kitty takes
  // a frame's bytes at once and decodes them in its own time, so that more
  // frames, however small, only queue in kitty: held keys moved its picture
  // less often and settled later with them.
  bool coarse_helps() const { return graphics_.protocol != graphics_protocol::kitty; }

  // Whether the picture on the screen is a coarse one.
  bool shows_coarse() const { return painter_.shown() && coarse_; }

  // What the layout needs of the picture.
  pixel_picture_area area() const {
    pixel_picture_area a;
    a.image_width = held_.width();
    a.image_height = held_.height();
    a.cell_width = static_cast<std::size_t>(graphics_.cell.width);
    a.cell_height = static_cast<std::size_t>(graphics_.cell.height);
    if (graphics_.sixel_limit) {
      a.most_width = static_cast<std::size_t>(graphics_.sixel_limit->width);
      a.most_height = static_cast<std::size_t>(graphics_.sixel_limit->height);
    }
    return a;
  }

  // The layout of a screen of `size` with this picture.
  view_layout layout(const cell_histograms& cells, terminal_size size) const {
    return layout_view(cells, size, area());
  }
  std::string leave_bytes() const {
    return painter_.leave_bytes() + histogram_painter_.leave_bytes();
  }

  // The area of screen pixels the picture has in `layout`.
  void area_of(const view_layout& layout, std::size_t& width, std::size_t& height) const {
    const pixel_area area = area_in_pixels(graphics_, layout.picture_room, layout.picture_rows);
    width = area.width;
    height = area.height;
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

  // The pointer at cell (column, row), over the picture last shown; with
  // `levels`, the lowest and highest level under it where it is on the
  // picture.
  picture_pointer pointer_at(int column, int row, bool levels = false) const {
    picture_pointer p;
    p.x = std::int64_t{column} * graphics_.cell.width + graphics_.cell.width / 2;
    p.y = std::int64_t{row} * graphics_.cell.height + graphics_.cell.height / 2;
    if (!painter_.shown()) return p;
    p.on = held_pixel_at(shown_, p.x, p.y);
    p.block = image_rect_under(shown_, onto_picture(cell_box(column, row)));
    if (levels && p.on) {
      const std::optional<pointer_readout> under = read_under(held_, shown_, cell_box(column, row));
      if (under) p.levels = under->levels;
    }
    return p;
  }

  // The image pixels from the block under one cell to that under another,
  // each moved onto the picture.
  picture_rect span_of(screen_cell from, screen_cell to) const {
    const screen_box a = onto_picture(cell_box(from.column, from.row));
    const screen_box b = onto_picture(cell_box(to.column, to.row));
    return image_rect_under(shown_, {std::min(a.left, b.left), std::min(a.top, b.top),
                                     std::max(a.right, b.right), std::max(a.bottom, b.bottom)});
  }

  // The status fields for `state`: the level under the pointer, the region
  // being marked or in use.
  std::vector<std::string> notes(const tune_state& state) const {
    std::vector<std::string> fields;
    if (!painter_.shown() || state.shown.help) return fields;
    if (state.marking) {
      fields.push_back("  marking " + size_of(span_of(state.marking->from, state.marking->to)));
    } else if (state.region) {
      fields.push_back("  region " + size_and_place(*state.region));
    }
    if (state.over) {
      const std::optional<pointer_readout> under =
          read_under(held_, shown_, cell_box(state.over->column, state.over->row));
      if (under) {
        const std::vector<std::string> more = readout_fields(*under, state.bounds);
        fields.insert(fields.end(), more.begin(), more.end());
      }
    }
    return fields;
  }

  // The frame for `state` on a screen of `size`: the text, and the picture
  // (or, with the help, none). With `full`, everything is drawn anew on a
  // cleared screen; with `coarse`, the picture is sent in coarse blocks.
  std::string frame(const cell_histograms& cells, const level_counts& counts, level_range levels,
                    const tune_state& state, terminal_size size, colour_mode mode, bool full,
                    bool coarse) {
    const view_layout layout = layout_view(cells, size, area());
    view_options options = state.shown;
    options.pixels = true;
    options.histogram_pixels = true;
    options.pixel_area = area();
    options.zoom = state.zoomed ? 1 : 0;
    std::string out;
    if (full) {
      painter_.hide(out);
      histogram_painter_.hide(out);
      out += "\x1b[H\x1b[2J";
      painter_.forget();
      histogram_painter_.forget();
      text_rows_ = 0;
    }
    if (state.shown.help || layout.picture_rows == 0) {
      painter_.hide(out);
      histogram_painter_.hide(out);
      out += screen_update(render_view(cells, counts, levels, state.bounds, size, mode, options),
                           size);
      made_.reset();
      text_rows_ = layout.picture_rows;
      return out;
    }
    tune_picture_request request;
    request.bounds = state.bounds;
    request.before = state.shown.before;
    request.clipping = state.shown.clipping;
    area_of(layout, request.area_width, request.area_height);
    if (state.zoomed) request.centre = state.centre;
    // The picture made first, so that the status line reads the one
    // shown; the same picture again (the pointer moved, say) is not sent,
    // unless it goes from coarse to full.
    // An enlarged picture is in blocks already, which coarse blocks across
    // would only cut: sent in full.
    if (!state.zoomed &&
        held_.width() * held_.height() < request.area_width * request.area_height) {
      coarse = false;
    }
    const bool same = made_ && same_request(request, *made_);
    const bool again = painter_.shown() && text_rows_ == 0 && same && coarse_ == coarse;
    if (!same) {
      make_tune_picture(held_, request, shown_);
      made_ = request;
    }
    options.notes = notes(state);
    const std::string text = render_view(cells, counts, levels, state.bounds, size, mode, options);
    if (!again) {
      if (shown_.picture.width > 0) {
        if (coarse) make_coarse_picture(shown_.picture, coarse_block, coarse_picture_);
        painter_.show(out, coarse ? coarse_picture_ : shown_.picture, text_rows_);
        coarse_ = coarse;
      } else {
        painter_.hide(out);
        made_.reset();
      }
    }
    const std::size_t bar_rows = show_histogram(out, counts, levels, state, layout, again);
    // The text after the pictures, since a sixel or iTerm2 picture's rows
    // are erased whole before it is drawn: beside the picture, the
    // histogram's marks and levels; below it, those and the status line.
    if (layout.beside) {
      out += screen_update(text, size, layout.picture_rows, layout.picture_columns, bar_rows);
    } else {
      out += screen_update(text, size, layout.picture_rows + bar_rows);
    }
    text_rows_ = 0;
    return out;
  }

  // The bar chart of `counts` in pixels where the layout has one, placed
  // where its text would be (the first time, the rows it takes erased from
  // its column on), else none; the rows it takes. With `picture_kept` (the
  // picture was not sent again), the same chart in the same place is not
  // sent again either: a pointer's move costs the status line only.
  std::size_t show_histogram(std::string& out, const level_counts& counts, level_range levels,
                             const tune_state& state, const view_layout& layout,
                             bool picture_kept) {
    if (layout.bar_rows == 0) {
      histogram_painter_.hide(out);
      histogram_made_.reset();
      return 0;
    }
    const histogram_scale scale(levels, layout.histogram_columns());
    histogram_picture_request request;
    request.levels = scale.levels();
    request.bounds = state.bounds;
    request.log_counts = state.shown.log_counts;
    const pixel_area area = area_in_pixels(graphics_, scale.columns(), layout.bar_rows);
    request.width = area.width;
    request.height = area.height;
    if (picture_kept && histogram_painter_.shown() && histogram_made_ &&
        same_request(request, *histogram_made_) && histogram_top_ == layout.histogram_top &&
        histogram_left_ == layout.histogram_left) {
      return layout.bar_rows;
    }
    make_histogram_picture(counts, request, histogram_);
    histogram_made_ = request;
    histogram_top_ = layout.histogram_top;
    histogram_left_ = layout.histogram_left;
    histogram_painter_.place(layout.histogram_top, layout.histogram_left);
    histogram_painter_.show(out, histogram_, histogram_painter_.shown() ? 0 : layout.bar_rows);
    return layout.bar_rows;
  }

  // The picture's rows hold text (the half blocks before the terminal
  // answered): erased before the picture is shown.
  void rows_hold_text(std::size_t rows) { text_rows_ = rows; }

  // The held image the picture is made from.
  const held_image& held() const { return held_; }

 private:
  // The screen pixels of cell (column, row).
  screen_box cell_box(int column, int row) const {
    const std::int64_t w = graphics_.cell.width;
    const std::int64_t h = graphics_.cell.height;
    return {column * w, row * h, (column + 1) * w, (row + 1) * h};
  }

  // `box` moved onto the picture's nearest edge where it lies beyond it, a
  // pixel deep.
  screen_box onto_picture(screen_box box) const {
    const auto w = static_cast<std::int64_t>(shown_.picture.width);
    const auto h = static_cast<std::int64_t>(shown_.picture.height);
    const auto onto = [](std::int64_t& from, std::int64_t& to, std::int64_t side) {
      if (to <= 0) {
        from = 0;
        to = 1;
      } else if (from >= side) {
        from = side - 1;
        to = side;
      }
    };
    onto(box.left, box.right, w);
    onto(box.top, box.bottom, h);
    return box;
  }

  const held_image& held_;
  picture_graphics graphics_;
  picture_painter painter_;
  picture_painter histogram_painter_;
  tune_picture shown_;
  std::optional<tune_picture_request> made_;  // what shown_ was made for
  grey_picture coarse_picture_;               // shown_'s picture in coarse blocks
  bool coarse_ = false;                       // the picture sent was coarse_picture_
  grey_picture histogram_;
  std::optional<histogram_picture_request> histogram_made_;  // what histogram_ was made for
  std::size_t histogram_top_ = 0;
  std::size_t histogram_left_ = 0;
  std::size_t text_rows_ = 0;
};

}  // namespace

stretch_bounds run_tune(tune_io& terminal, const cell_histograms& cells,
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
    const picture_graphics graphics =
        decide_graphics(setup.graphics, setup.hints, replies, terminal.size(), terminal.pixels());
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

  const auto draw = [&](bool full, bool coarse) {
    const terminal_size size = terminal.size();
    if (pixels) {
      pixels->settle(state, pixels->layout(cells, size));
      terminal.draw(pixels->frame(cells, counts, levels, state, size, shown_mode, full, coarse));
      return;
    }
    view_options options = state.shown;
    options.notes = block_notes(cells, layout_view(cells, size), state);
    const std::string screen =
        render_view(cells, counts, levels, state.bounds, size, shown_mode, options);
    terminal.draw(terminal.escapes() ? screen_update(screen, size) : screen);
  };
  draw(false, false);
  bool stale = false;    // the screen shows an earlier state
  bool full = false;     // to be drawn anew on a cleared screen
  bool coarse = false;   // the picture shown is coarse: the full one is owed
  bool hurried = false;  // input came while the last frame went out
  input_clock::time_point last_input = terminal.now();
  for (;;) {
    // The input has stopped once nothing came for input_pause since the
    // last read (a frame that took longer has waited for it already).
    std::optional<input_clock::time_point> until;
    if (coarse) until = last_input + input_pause;
    const input_clock::time_point asked = terminal.now();
    const tune_event event = terminal.next(until);
    if (event.what == tune_event::kind::idle) {
      draw(false, false);
      coarse = false;
      hurried = terminal.pending();
      continue;
    }
    last_input = terminal.now();
    if (last_input - asked >= input_pause) hurried = false;  // input after a pause
    if (event.what == tune_event::kind::key) {
      const tune_key& key = event.key;
      std::optional<level_range> pointer;
      std::optional<picture_pointer> on_picture;
      if (key.action == tune_action::press || key.action == tune_action::drag ||
          key.action == tune_action::release) {
        pointer = levels_under_pointer(
            cells, levels, terminal.size(), key.column, key.row, key.action != tune_action::press,
            pixels ? std::optional<pixel_picture_area>(pixels->area()) : std::nullopt);
      }
      const bool here = key.action == tune_action::low_here || key.action == tune_action::high_here;
      if (pixels && pointer_action(key.action)) {
        on_picture = pixels->pointer_at(key.column, key.row);
      } else if (pixels && state.over && here) {
        // The pointer where the last mouse report left it.
        on_picture = pixels->pointer_at(state.over->column, state.over->row, true);
      } else if (!pixels && pointer_action(key.action)) {
        on_picture =
            block_pointer_at(cells, layout_view(cells, terminal.size()), key.column, key.row);
      } else if (!pixels && state.over && here) {
        on_picture = block_pointer_at(cells, layout_view(cells, terminal.size()),
                                      state.over->column, state.over->row, true);
      }
      const tune_outcome outcome = react(state, key, choices, pointer, on_picture);
      if (outcome.ends == tune_outcome::end::accept) break;
      if (outcome.ends == tune_outcome::end::leave) {
        terminal.finish();
        throw failure::silent(exit_no_choice);
      }
      tune_state next = outcome.state;
      if (next.region && !next.region_choices) {
        // A region just marked: its own suggested bounds and presets,
        // counted from its pixels in the file (or as held), or in half
        // blocks from the histograms of the picture pixels it spans.
        const level_counts region = pixels ? count_region(pixels->held(), *next.region)
                                           : counts_of(cells, block_within(cells, *next.region));
        if (region.total() == 0) {
          // Rows of the picture that hold no lines (a pipe's last ones).
          next.region.reset();
        } else {
          const stretch_bounds suggested{level_from_bottom(region, setup.clip_percent),
                                         level_from_top(region, setup.clip_percent)};
          next.region_choices = make_choices(region, suggested, setup.clip_percent);
          next.bounds = suggested;
          next.next_preset = next.region_choices->first_preset;
        }
      }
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
      draw(full, pixels.has_value() && pixels->coarse_helps() && (hurried || coarse));
      coarse = pixels.has_value() && pixels->shows_coarse();
      stale = full = false;
      hurried = terminal.pending();
    }
  }
  terminal.finish();
  return state.bounds;
}

}  // namespace rawstretch
