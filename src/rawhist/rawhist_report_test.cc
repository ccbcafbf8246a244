// SPDX-License-Identifier: MIT
#include "rawhist_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "histogram.h"

namespace rawstretch {
namespace {

// A histogram from {level, count} pairs.
level_counts histogram_of(std::initializer_list<std::pair<int, std::uint64_t>> levels) {
  level_counts counts;
  // Adds rather than assigns, so a level listed twice gets the sum. The level is used as an index
  // and must be 0 to 255.
  for (const auto& [level, n] : levels) counts.count[level] += n;
  return counts;
}

TEST(TextReport, ShowsSizeStatisticsBoundsAndBars) {
  report_request request;
  request.file = "img.raw";
  request.bins = 4;
  // The mean is (10 + 2 * 70 + 200) / 4 = 87.50. The fullest of the four bins holds 2 pixels, so a
  // bin of 1 draws (1 * 50 + 1) / 2 = 25 characters.
  const level_counts counts = histogram_of({{10, 1}, {70, 2}, {200, 1}});
  // The braces give line length, full lines and ignored bytes; the pixel total comes from the
  // counts, so the two must agree by hand.
  const std::string report = text_report(request, {2, 2, 3}, counts);
  EXPECT_EQ(report,
            "File: img.raw\n"
            "Image: 2 pixels per line x 2 full lines = 4 pixels (3 trailing bytes ignored)\n"
            "Levels: min 10  max 200  mean 87.50  median 70\n"
            "Percentiles:  1% 10  5% 10  25% 10  50% 70  75% 70  95% 200  99% 200\n"
            "Suggested bounds (0.5% clipped at each end): 10 200\n"
            "Histogram (4 bins, bars scaled to the largest):\n"
            "    0- 63   25.00% |#########################\n"
            "   64-127   50.00% |##################################################\n"
            "  128-191    0.00% |\n"
            "  192-255   25.00% |#########################\n");
}

TEST(TextReport, EmptyImageHasNoStatistics) {
  report_request request;
  request.file = "empty.raw";
  request.bins = 1;
  // 15 bytes are one short of a line of 16. With no pixels the share and the bar must come out as
  // 0 without dividing by zero.
  const std::string report = text_report(request, {16, 0, 15}, level_counts{});
  EXPECT_EQ(report,
            "File: empty.raw\n"
            "Image: 16 pixels per line x 0 full lines = 0 pixels (15 trailing bytes ignored)\n"
            "Levels: none (no full line)\n"
            "Histogram (1 bin, bars scaled to the largest):\n"
            "    0-255    0.00% |\n");
}

TEST(TsvReport, ListsAllLevels) {
  const std::string tsv = tsv_report(histogram_of({{0, 2}, {255, 1}}));
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // check.
  EXPECT_EQ(tsv.rfind("level\tcount\n0\t2\n1\t0\n", 0), 0u);
  EXPECT_NE(tsv.find("\n255\t1\n"), std::string::npos);
  // The header and 256 levels, each ended by a newline.
  EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), 257);
}

}  // namespace
}  // namespace rawstretch
