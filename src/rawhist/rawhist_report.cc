// SPDX-License-Identifier: MIT
#include "rawhist_report.h"

#include <cstdio>

#include "quote.h"

namespace rawstretch {

namespace {

// Turns counts of the 256 levels into the text that is printed. text_report asks suggested_bounds
// both for the bounds and for the reason there are none, so that wording lives in one place.
// Minimum, maximum, mean and percentiles are looked up only once the total is known not to be
// zero, while the histogram is written for an empty image too. No state is kept between calls.
std::string format(const char* pattern, double value) {
  char text[64];
  (void)std::snprintf(text, sizeof text, pattern, value);
  return text;
}

constexpr int bar_width = 50;
constexpr int listed_percentiles[] = {1, 5, 25, 50, 75, 95, 99};

}  // namespace

std::string count_of(std::uint64_t n, const std::string& word) {
  return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

std::optional<stretch_bounds> suggested_bounds(const level_counts& counts,
                                               exact_percent clip_percent, std::string* why) {
  std::string reason;
  std::optional<stretch_bounds> bounds;
  if (counts.total() == 0) {
    reason = "no pixels";
  } else if (min_level(counts) == max_level(counts)) {
    // Told apart before the clip is applied: with a single level no smaller clip would help, so
    // the advice given further down would be wrong here.
    reason = "all pixels at level " + std::to_string(min_level(counts)) +
             ": any stretch gives a flat image";
  } else {
    const int low = level_from_bottom(counts, clip_percent);
    const int high = level_from_top(counts, clip_percent);
    // With 1 pixel at level 10, 98 at 70 and 1 at 200, a clip of 5% lands on 70 from both ends.
    if (low == high) {
      reason = "the clip leaves only level " + std::to_string(low) +
               ", and equal bounds make every pixel 1: try a smaller --clip";
    } else {
      bounds = stretch_bounds{low, high};
    }
  }
  // Written on success too, as an empty string, so a caller's old text does not survive.
  if (why != nullptr) *why = reason;
  return bounds;
}

std::string text_report(const report_request& request, const image_summary& image,
                        const level_counts& counts) {
  const std::uint64_t pixels = counts.total();
  std::string r = "File: " + quoted_if_needed(request.file) + "\n";
  r += "Image: " + count_of(image.line_length, "pixel") + " per line x " +
       count_of(image.lines, "full line") + " = " + count_of(pixels, "pixel") + " (" +
       (image.rest_not_counted
            ? std::string("the input had not ended after the lines used: the rest was not counted")
            : count_of(image.ignored_bytes, "trailing byte") + " ignored") +
       ")\n";
  // The counts come in already stretched; this only labels them, and no bounds are suggested for
  // them below.
  if (request.stretch) {
    r += "Levels as rawstretch writes them with bounds " + std::to_string(request.stretch->low) +
         " " + std::to_string(request.stretch->high) + ":\n";
  }
  if (pixels == 0) {
    r += image.lines == 0 ? "Levels: none (no full line)\n" : "Levels: none (lines of 0 pixels)\n";
  } else {
    r += "Levels: min " + std::to_string(min_level(counts)) + "  max " +
         std::to_string(max_level(counts)) + "  mean " + format("%.2f", mean_level(counts)) +
         "  median " + std::to_string(level_from_bottom(counts, {50, 0})) + "\n";
    r += "Percentiles:";
    for (const int p : listed_percentiles) {
      r += "  " + std::to_string(p) + "% " +
           std::to_string(level_from_bottom(counts, {static_cast<std::uint64_t>(p), 0}));
    }
    r += "\n";
    if (!request.stretch) {
      std::string why;
      const std::optional<stretch_bounds> bounds =
          suggested_bounds(counts, request.clip_percent, &why);
      r += "Suggested bounds (" + request.clip_text + "% clipped at each end): " +
           (bounds ? std::to_string(bounds->low) + " " + std::to_string(bounds->high)
                   : "none (" + why + ")") +
           "\n";
    }
  }

  // Bin b covers levels [256 * b / bins, 256 * (b + 1) / bins).
  const int bins = request.bins;
  std::uint64_t largest = 0;
  // One slot for each possible bin, so request.bins must not exceed 256.
  std::uint64_t bin_count[256] = {};
  for (int b = 0; b < bins; ++b) {
    // Neighbouring bins share their limit, so each level is counted once even where bins does not
    // divide 256: 3 bins cover 0-84, 85-169 and 170-255.
    for (int v = 256 * b / bins; v < 256 * (b + 1) / bins; ++v) bin_count[b] += counts.count[v];
    if (bin_count[b] > largest) largest = bin_count[b];
  }
  r += "Histogram (" + count_of(static_cast<std::uint64_t>(bins), "bin") +
       ", bars scaled to the largest):\n";
  for (int b = 0; b < bins; ++b) {
    const int first = 256 * b / bins;
    const int last = 256 * (b + 1) / bins - 1;
    const double share =
        pixels == 0 ? 0.0 : 100.0 * static_cast<double>(bin_count[b]) / static_cast<double>(pixels);
    // Round to the nearest character, but never hide a bin that has pixels.
    int bar =
        largest == 0 ? 0 : static_cast<int>((bin_count[b] * bar_width + largest / 2) / largest);
    // With a largest bin of 200, a bin of 1 pixel gives (1 * 50 + 100) / 200 = 0 and is raised to
    // 1.
    if (bar == 0 && bin_count[b] > 0) bar = 1;
    char line[96];
    (void)std::snprintf(line, sizeof line, "  %3d-%3d %7.2f%% |", first, last, share);
    // The bar is appended outside the fixed buffer, which holds only the range and the share.
    r += line + std::string(static_cast<std::size_t>(bar), '#') + "\n";
  }
  return r;
}

std::string tsv_report(const level_counts& counts) {
  std::string r = "level\tcount\n";
  for (int v = 0; v < 256; ++v)
    r += std::to_string(v) + "\t" + std::to_string(counts.count[v]) + "\n";
  return r;
}

}  // namespace rawstretch
