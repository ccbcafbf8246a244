// SPDX-License-Identifier: MIT
// The time of one rawhist --tune redraw (a 200 x 60 screen, in 24-bit grey,
// from a 4096 x 2300 image, which fills its width; the bar chart of the
// histogram under it): the screen alone, the screen with the clipped pixels
// painted (the bounds clip a quarter to a third of them), and the screen
// with the bytes that write it over the terminal's, against the reference
// of making the same picture again from the image held in memory, as a
// --preview pass does.
// Usage: tune_bench [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "cell_histograms.h"
#include "histogram.h"
#include "level_mapping.h"
#include "preview.h"
#include "screen_update.h"
#include "tune_view.h"

namespace {

using bench::median;
using bench::milliseconds;

constexpr std::size_t line_length = 4096;
constexpr std::size_t lines = 2300;
constexpr int columns = 200;
constexpr int rows = 60;

}  // namespace

int main(int argc, char** argv) {
  const long asked = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 21;
  const int rounds = static_cast<int>(std::clamp(asked, 1L, 10000L));
  std::vector<std::uint8_t> image(line_length * lines);
  for (std::size_t i = 0; i < image.size(); ++i) {
    image[i] = static_cast<std::uint8_t>(
        90 + ((i % line_length) / 7 + (i / line_length) / 5 + i % 13) % 60);
  }
  rawstretch::level_counts counts;
  rawstretch::count_levels(image.data(), image.size(), counts);
  rawstretch::cell_histograms cells(line_length, lines, columns,
                                    rawstretch::picture_rows_for({columns, rows}));
  cells.add(image.data(), image.size());
  const rawstretch::level_table levels = rawstretch::build_level_table();

  std::vector<double> redraw;
  std::vector<double> clipped;
  std::vector<double> written;
  std::vector<double> again;
  std::size_t drawn = 0;
  std::vector<std::uint8_t> mapped(image.size());
  for (int r = 0; r < rounds; ++r) {
    const rawstretch::stretch_bounds bounds{100 + r % 7, 140 - r % 5};
    const rawstretch::level_range shown = rawstretch::histogram_levels(counts, bounds, bounds);
    rawstretch::view_options overlay;
    overlay.clipping = true;
    overlay.log_counts = r % 2 == 0;
    redraw.push_back(milliseconds([&] {
      drawn += rawstretch::render_view(cells, counts, shown, bounds, {columns, rows},
                                       rawstretch::colour_mode::truecolor)
                   .size();
    }));
    clipped.push_back(milliseconds([&] {
      drawn += rawstretch::render_view(cells, counts, shown, bounds, {columns, rows},
                                       rawstretch::colour_mode::truecolor, overlay)
                   .size();
    }));
    again.push_back(milliseconds([&] {
      rawstretch::map_line(image.data(), mapped.data(), mapped.size(),
                           rawstretch::make_stretch_table(levels, bounds));
      rawstretch::preview p(line_length, lines, columns, rows - 2,
                            rawstretch::colour_mode::truecolor);
      p.add(mapped.data(), mapped.size());
      drawn += p.finish().size();
    }));
    written.push_back(milliseconds([&] {
      drawn += rawstretch::screen_update(
                   rawstretch::render_view(cells, counts, shown, bounds, {columns, rows},
                                           rawstretch::colour_mode::truecolor, overlay),
                   {columns, rows})
                   .size();
    }));
  }
  const double r = median(redraw);
  const double c = median(clipped);
  const double w = median(written);
  const double a = median(again);
  std::printf("image %zu x %zu, screen %d x %d (%zu x %zu picture pixels, %zu KiB of counters)\n",
              line_length, lines, columns, rows, cells.columns(), cells.pixel_rows(),
              cells.memory() / 1024);
  std::printf(
      "median of %d: redraw from the histograms %.2f ms; the picture made again from the "
      "image in memory %.2f ms; ratio %.3f\n",
      rounds, r, a, r / a);
  std::printf("with the clipped pixels painted: %.2f ms; ratio %.3f\n", c, c / a);
  std::printf(
      "with them and the bytes that write it over the terminal's screen: %.2f ms; ratio %.3f\n", w,
      w / a);
  return drawn == 0 ? 1 : 0;
}
