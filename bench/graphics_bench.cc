// SPDX-License-Identifier: MIT
// The time to make one frame of the picture in the terminal's own graphics
// and the bytes it sends, for a picture of 1280 x 800 screen pixels: fitted
// from a 4096 x 2560 image (reduced), from a 640 x 400 one (enlarged), then
// encoded for each protocol (kitty: PNG, RGB, RGB deflated; iTerm2; sixel
// with 256 and 16 colour registers), with and without the clipping
// overlay; against the reference, in the same run, of today's half-block
// redraw of rawhist --tune (a 200 x 60 screen in 24-bit grey from the same
// image, with the bytes that write it, as tune_bench times it). Then every
// kind of whole --tune frame with kitty PNG and iTerm2 images (plain, with
// the clipped pixels `c`, the levels as held `b`, actual pixels `z`), from
// that image and from a textured one with noise, whose frames zlib cannot
// shorten by repeats.
// Usage: graphics_bench [ROUNDS]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "bench_timing.h"
#include "cell_histograms.h"
#include "histogram.h"
#include "histogram_picture.h"
#include "iterm_image.h"
#include "kitty_image.h"
#include "level_mapping.h"
#include "picture_fit.h"
#include "picture_painter.h"
#include "png_writer.h"
#include "screen_update.h"
#include "sixel_image.h"
#include "tune_picture.h"
#include "tune_view.h"

namespace {

using bench::median;
using bench::milliseconds;

constexpr std::size_t area_width = 1280;
constexpr std::size_t area_height = 800;
constexpr int columns = 200;
constexpr int rows = 60;

// A stretched picture: bands, a slope and fine texture, as tune_bench's
// image, stretched from 90..149 to the full range; the bounds clip some
// pixels at each end for the overlay.
rawstretch::grey_picture make_image(std::size_t width, std::size_t height,
                                    std::vector<std::uint8_t>& raw) {
  raw.resize(width * height);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const std::size_t x = i % width;
    const std::size_t y = i / width;
    raw[i] = static_cast<std::uint8_t>(90 + (x / 7 + y / 5 + i % 13) % 60);
  }
  const rawstretch::stretch_bounds bounds{100, 140};
  const rawstretch::stretch_table table =
      rawstretch::make_stretch_table(rawstretch::build_level_table(), bounds);
  rawstretch::grey_picture picture = rawstretch::blank_picture(width, height);
  rawstretch::map_line(raw.data(), picture.levels.data(), raw.size(), table);
  return picture;
}

rawstretch::grey_picture with_overlay(rawstretch::grey_picture picture,
                                      const std::vector<std::uint8_t>& raw) {
  picture.overlay.resize(picture.levels.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    picture.overlay[i] = raw[i] <= 100   ? rawstretch::overlay_class::clipped_low
                         : raw[i] >= 140 ? rawstretch::overlay_class::clipped_high
                                         : rawstretch::overlay_class::none;
  }
  return picture;
}

// The raw levels of a smooth pattern with noise (as the sixel bytes were
// measured with in the performance notes).
std::vector<std::uint8_t> textured_raw(std::size_t width, std::size_t height) {
  std::vector<std::uint8_t> raw(width * height);
  std::uint32_t s = 12345;
  for (std::size_t y = 0; y < height; ++y) {
    const double cy = std::cos(static_cast<double>(y) / 200.0);
    for (std::size_t x = 0; x < width; ++x) {
      s = s * 1103515245u + 12345u;
      const double v = 110 + 25 * std::sin(static_cast<double>(x) / 300.0) * cy +
                       static_cast<double>((s >> 16) & 31) - 16;
      raw[y * width + x] = static_cast<std::uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
    }
  }
  return raw;
}

struct measured {
  std::string name;
  std::vector<double> times;
  std::size_t bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const long asked = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 11;
  const int rounds = static_cast<int>(std::clamp(asked, 1L, 10000L));

  std::vector<std::uint8_t> raw_large;
  const rawstretch::grey_picture large = make_image(4096, 2560, raw_large);
  const rawstretch::grey_picture large_overlay = with_overlay(large, raw_large);
  std::vector<std::uint8_t> raw_small;
  const rawstretch::grey_picture small = make_image(640, 400, raw_small);
  const rawstretch::grey_picture frame = rawstretch::fit_picture(large, area_width, area_height);
  const rawstretch::grey_picture frame_overlay =
      rawstretch::fit_picture(large_overlay, area_width, area_height);

  // The half-block reference, from the same image.
  rawstretch::level_counts counts;
  rawstretch::count_levels(raw_large.data(), raw_large.size(), counts);
  rawstretch::cell_histograms cells(large.width, large.height, columns,
                                    rawstretch::picture_rows_for({columns, rows}));
  cells.add(raw_large.data(), raw_large.size());
  const rawstretch::stretch_bounds bounds{100, 140};
  const rawstretch::level_range shown = rawstretch::histogram_levels(counts, bounds, bounds);

  std::vector<measured> fits = {{"fit 4096 x 2560 -> 1280 x 800 (reduce)", {}, 0},
                                {"fit 4096 x 2560 -> 1280 x 800, overlay", {}, 0},
                                {"fit 640 x 400 -> 1280 x 800 (enlarge x2)", {}, 0}};
  std::vector<measured> encoders = {
      {"half-block redraw (reference)", {}, 0},
      {"kitty PNG", {}, 0},
      {"kitty RGB", {}, 0},
      {"kitty RGB deflated (o=z)", {}, 0},
      {"iTerm2 PNG", {}, 0},
      {"sixel, 256 registers", {}, 0},
      {"sixel, 16 registers", {}, 0},
      {"kitty PNG, overlay", {}, 0},
      {"sixel, 256 registers, overlay", {}, 0},
      {"half-block redraw, overlay", {}, 0},
      {"--tune frame, kitty PNG", {}, 0},
      {"--tune frame, sixel 256", {}, 0},
      {"--tune frame, kitty PNG, z (1:1)", {}, 0},
      {"--tune frame, histogram in pixels, kitty", {}, 0},
      {"--tune frame, histogram in pixels, sixel", {}, 0},
  };
  std::size_t total = 0;
  // As a redraw would: the picture and the escapes written into memory
  // kept from the frame before.
  rawstretch::grey_picture fitted;
  std::string out;
  const auto encode = [&](auto&& append) {
    out.clear();
    append(out);
    return out.size();
  };
  // A --tune frame with the terminal's own graphics, as tune_run makes one:
  // the text around the picture, the picture made from the held image
  // (here the whole image: it fits the memory budget) for the bounds, fitted
  // and encoded in place of the one shown.
  rawstretch::grey_picture raw_picture = rawstretch::blank_picture(large.width, large.height);
  raw_picture.levels = raw_large;
  const rawstretch::held_image held(std::move(raw_picture));
  const rawstretch::terminal_size screen{columns, rows};
  rawstretch::view_options pixel_view;
  pixel_view.pixels = true;
  const std::size_t picture_rows = rawstretch::layout_view(cells, screen).picture_rows;
  const auto graphics_of = [](rawstretch::graphics_protocol protocol) {
    rawstretch::picture_graphics g;
    g.protocol = protocol;
    g.cell = {static_cast<int>(area_width) / columns, static_cast<int>(area_height) / rows};
    return g;
  };
  // The kitty ids of the image and of the bar chart, as --tune's.
  const rawstretch::kitty_id_pair image_ids = {0x72480001, 0x72480002};
  const rawstretch::kitty_id_pair histogram_ids = {0x72480003, 0x72480004};
  rawstretch::picture_painter kitty_painter(graphics_of(rawstretch::graphics_protocol::kitty),
                                            image_ids);
  rawstretch::picture_painter sixel_painter(graphics_of(rawstretch::graphics_protocol::sixel),
                                            image_ids);
  rawstretch::tune_picture tune_shown;
  // One whole frame of `image` held: fitted, or `zoomed` at actual pixels;
  // with the clipped pixels (`clipping`), or the levels as held (`before`).
  const auto whole_frame =
      [&](rawstretch::picture_painter& painter, const rawstretch::held_image& image,
          rawstretch::stretch_bounds stretch, bool zoomed, bool clipping, bool before) {
        rawstretch::view_options options = pixel_view;
        options.zoom = zoomed ? 1 : 0;
        options.clipping = clipping;
        options.before = before;
        out = rawstretch::screen_update(
            rawstretch::render_view(cells, counts, shown, bounds, screen,
                                    rawstretch::colour_mode::truecolor, options),
            screen, picture_rows);
        rawstretch::tune_picture_request request;
        request.bounds = stretch;
        request.before = before;
        request.clipping = clipping;
        request.area_width = area_width;
        request.area_height = area_height;
        if (zoomed) {
          request.centre = rawstretch::picture_point{image.width() / 2, image.height() / 2};
        }
        rawstretch::make_tune_picture(image, request, tune_shown);
        painter.show(out, tune_shown.picture);
        return out.size();
      };
  // Every kind of frame with the PNG protocols, from both images.
  rawstretch::picture_painter iterm_painter(graphics_of(rawstretch::graphics_protocol::iterm),
                                            image_ids);
  rawstretch::grey_picture textured_picture = rawstretch::blank_picture(large.width, large.height);
  textured_picture.levels = textured_raw(large.width, large.height);
  const rawstretch::held_image textured(std::move(textured_picture));
  const rawstretch::stretch_bounds textured_bounds{95, 125};
  struct frame_kind {
    const char* name;
    bool zoomed, clipping, before;
  };
  const frame_kind kinds[] = {{"", false, false, false},
                              {" c", false, true, false},
                              {" b", false, false, true},
                              {" z", true, false, false}};
  struct frame_run {
    rawstretch::picture_painter* painter;
    const rawstretch::held_image* image;
    rawstretch::stretch_bounds stretch;
    frame_kind kind;
  };
  std::vector<frame_run> frame_runs;
  std::vector<measured> frames;
  for (const bool noisy : {false, true}) {
    for (const bool kitty : {true, false}) {
      for (const frame_kind& kind : kinds) {
        frame_runs.push_back({kitty ? &kitty_painter : &iterm_painter, noisy ? &textured : &held,
                              noisy ? textured_bounds : bounds, kind});
        frames.push_back({std::string(noisy ? "textured, " : "bands, ") +
                              (kitty ? "kitty PNG" : "iTerm2 PNG") + kind.name,
                          {},
                          0});
      }
    }
  }
  const auto tune_frame = [&](rawstretch::picture_painter& painter, bool zoomed) {
    return whole_frame(painter, held, bounds, zoomed, false, false);
  };
  // The same frame with the bar chart in pixels too, as tune_run now makes
  // it: its rows left out of the text, its picture made and encoded after
  // the image's.
  const rawstretch::view_layout layout = rawstretch::layout_view(cells, screen);
  const rawstretch::histogram_scale scale(shown, layout.histogram_columns());
  rawstretch::picture_painter kitty_histogram(graphics_of(rawstretch::graphics_protocol::kitty),
                                              histogram_ids);
  rawstretch::picture_painter sixel_histogram(graphics_of(rawstretch::graphics_protocol::sixel),
                                              histogram_ids);
  rawstretch::grey_picture histogram_shown;
  const auto histogram_frame = [&](rawstretch::picture_painter& painter,
                                   rawstretch::picture_painter& histogram_painter) {
    rawstretch::view_options options = pixel_view;
    options.histogram_pixels = true;
    const std::string text = rawstretch::render_view(cells, counts, shown, bounds, screen,
                                                     rawstretch::colour_mode::truecolor, options);
    out.clear();
    rawstretch::tune_picture_request request;
    request.bounds = bounds;
    request.area_width = area_width;
    request.area_height = area_height;
    rawstretch::make_tune_picture(held, request, tune_shown);
    painter.show(out, tune_shown.picture);
    rawstretch::histogram_picture_request bars;
    bars.levels = scale.levels();
    bars.bounds = bounds;
    bars.width = scale.columns() * (area_width / columns);
    bars.height = layout.bar_rows * (area_height / rows);
    rawstretch::make_histogram_picture(counts, bars, histogram_shown);
    histogram_painter.place(layout.histogram_top, layout.histogram_left);
    histogram_painter.show(out, histogram_shown);
    out += rawstretch::screen_update(text, screen, picture_rows + layout.bar_rows);
    return out.size();
  };
  for (int r = 0; r < rounds; ++r) {
    const auto time = [&](measured& m, auto&& make) {
      std::size_t bytes = 0;
      m.times.push_back(milliseconds([&] { bytes = make(); }));
      m.bytes = bytes;
      total += bytes;
    };
    time(fits[0], [&] {
      rawstretch::fit_picture(large, area_width, area_height, fitted);
      return fitted.width;
    });
    time(fits[1], [&] {
      rawstretch::fit_picture(large_overlay, area_width, area_height, fitted);
      return fitted.width;
    });
    time(fits[2], [&] {
      rawstretch::fit_picture(small, area_width, area_height, fitted);
      return fitted.width;
    });
    rawstretch::view_options overlay;
    overlay.clipping = true;
    time(encoders[0], [&] {
      return rawstretch::screen_update(
                 rawstretch::render_view(cells, counts, shown, bounds, {columns, rows},
                                         rawstretch::colour_mode::truecolor),
                 {columns, rows})
          .size();
    });
    const auto kitty = [&](const rawstretch::grey_picture& p, rawstretch::kitty_payload payload) {
      return encode([&](std::string& o) { rawstretch::append_kitty_image(o, p, {1, 1, payload}); });
    };
    const auto sixel = [&](const rawstretch::grey_picture& p, int registers) {
      return encode([&](std::string& o) { rawstretch::append_sixel_image(o, p, {registers}); });
    };
    time(encoders[1], [&] { return kitty(frame, rawstretch::kitty_payload::png); });
    time(encoders[2], [&] { return kitty(frame, rawstretch::kitty_payload::rgb); });
    time(encoders[3], [&] { return kitty(frame, rawstretch::kitty_payload::rgb_deflated); });
    time(encoders[4],
         [&] { return encode([&](std::string& o) { rawstretch::append_iterm_image(o, frame); }); });
    time(encoders[5], [&] { return sixel(frame, 256); });
    time(encoders[6], [&] { return sixel(frame, 16); });
    time(encoders[7], [&] { return kitty(frame_overlay, rawstretch::kitty_payload::png); });
    time(encoders[8], [&] { return sixel(frame_overlay, 256); });
    time(encoders[9], [&] {
      return rawstretch::screen_update(
                 rawstretch::render_view(cells, counts, shown, bounds, {columns, rows},
                                         rawstretch::colour_mode::truecolor, overlay),
                 {columns, rows})
          .size();
    });
    time(encoders[10], [&] { return tune_frame(kitty_painter, false); });
    time(encoders[11], [&] { return tune_frame(sixel_painter, false); });
    time(encoders[12], [&] { return tune_frame(kitty_painter, true); });
    time(encoders[13], [&] { return histogram_frame(kitty_painter, kitty_histogram); });
    time(encoders[14], [&] { return histogram_frame(sixel_painter, sixel_histogram); });
    for (std::size_t f = 0; f < frames.size(); ++f) {
      const frame_run& run = frame_runs[f];
      time(frames[f], [&] {
        return whole_frame(*run.painter, *run.image, run.stretch, run.kind.zoomed,
                           run.kind.clipping, run.kind.before);
      });
    }
  }

  std::printf("picture %zu x %zu screen pixels; median of %d rounds\n", frame.width, frame.height,
              rounds);
  for (const measured& m : fits) std::printf("%-42s %8.2f ms\n", m.name.c_str(), median(m.times));
  const double reference = median(encoders[0].times);
  const double fit = median(fits[0].times);
  const double fit_overlay = median(fits[1].times);
  std::printf("%-42s %8s %7s %9s %12s %11s\n", "encode one frame", "ms", "ratio", "frames/s",
              "bytes", "ms at 100 Mbit/s");
  for (const measured& m : encoders) {
    const double t = median(m.times);
    const bool picture = m.name.compare(0, 10, "half-block") != 0;
    const bool overlay = m.name.find("overlay") != std::string::npos;
    // A --tune frame is timed whole, its fitting included.
    const bool whole = m.name.compare(0, 6, "--tune") == 0;
    // A frame of real pixels: fitted from the large image, then encoded.
    const double frame_time = !picture || whole ? t : t + (overlay ? fit_overlay : fit);
    std::printf("%-42s %8.2f %7.2f %9.1f %12zu %11.1f\n", m.name.c_str(), t, t / reference,
                1000.0 / frame_time, m.bytes, static_cast<double>(m.bytes) * 8 / 1e5);
  }
  std::printf(
      "(frames/s: fitting from 4096 x 2560 and encoding, one core; ratio: encoding "
      "against the half-block redraw)\n");
  std::printf("%-42s %8s %7s %9s %12s\n", "whole --tune frame", "ms", "ratio", "frames/s", "bytes");
  for (const measured& m : frames) {
    const double t = median(m.times);
    std::printf("%-42s %8.2f %7.2f %9.1f %12zu\n", m.name.c_str(), t, t / reference, 1000.0 / t,
                m.bytes);
  }
  return total == 0 ? 1 : 0;
}
