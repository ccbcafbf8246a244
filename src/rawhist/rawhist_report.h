// SPDX-License-Identifier: MIT
// What rawhist prints: a report for a person, or counts for scripts.
#ifndef RAWSTRETCH_RAWHIST_REPORT_H
#define RAWSTRETCH_RAWHIST_REPORT_H

#include <cstdint>
#include <string>

#include "histogram.h"
#include "rawhist_options.h"

namespace rawstretch {

// The layout of the part of the image that was counted.
struct image_summary {
  std::uint64_t line_length = 0;
  std::uint64_t lines = 0;          // full lines counted
  std::uint64_t ignored_bytes = 0;  // partial last line, lines beyond the cap
  // The input went on beyond the lines counted and was not read to its end
  // (it may never end), so ignored_bytes counts only what was read.
  bool rest_unread = false;
};

// The report: size, statistics, percentiles, suggested bounds (for the
// image as it is) and a bar chart. With options.stretch set, `counts` are
// the stretched levels and the report says so.
std::string text_report(const rawhist_options& options, const image_summary& image,
                        const level_counts& counts);

// "level\tcount" for each of the 256 levels, after a header line.
std::string tsv_report(const level_counts& counts);

}  // namespace rawstretch

#endif
