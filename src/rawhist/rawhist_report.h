// SPDX-License-Identifier: MIT
// What rawhist prints: a report for a person, or counts for scripts.
#ifndef RAWSTRETCH_RAWHIST_REPORT_H
#define RAWSTRETCH_RAWHIST_REPORT_H

#include <cstdint>
#include <optional>
#include <string>

#include "histogram.h"
#include "level_mapping.h"

namespace rawstretch {

// The layout of the part of the image that was counted.
struct image_summary {
  std::uint64_t line_length = 0;
  std::uint64_t lines = 0;          // full lines counted
  std::uint64_t ignored_bytes = 0;  // partial last line, lines beyond the cap
  // The input went on after the lines counted; ignored_bytes leaves it out.
  bool rest_not_counted = false;
};

// What the report says besides the counts.
struct report_request {
  std::string file;                       // named as given
  std::optional<stretch_bounds> stretch;  // set: the counts are stretched levels
  exact_percent clip_percent{5, 1};       // for the suggested bounds (0.5)
  std::string clip_text = "0.5";          // that share as the user gave it
  int bins = 32;                          // bars in the chart, 1 to 256
};

// Size, statistics, percentiles, suggested bounds and a bar chart; of the
// stretched levels where request.stretch is set.
std::string text_report(const report_request& request, const image_summary& image,
                        const level_counts& counts);

// The bounds clipping `clip_percent` at each end; nothing when there are no
// pixels or they would be equal, and then `why` (if given) says which.
std::optional<stretch_bounds> suggested_bounds(const level_counts& counts,
                                               exact_percent clip_percent,
                                               std::string* why = nullptr);

// "n word" or "n words".
std::string count_of(std::uint64_t n, const std::string& word);

// "level\tcount" for each of the 256 levels, after a header line.
std::string tsv_report(const level_counts& counts);

}  // namespace rawstretch

#endif
