// SPDX-License-Identifier: MIT
// Command line of rawhist.
#ifndef RAWSTRETCH_RAWHIST_OPTIONS_H
#define RAWSTRETCH_RAWHIST_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "colour_mode.h"
#include "histogram.h"
#include "level_mapping.h"
#include "picture_graphics.h"

namespace rawstretch {

struct rawhist_options {
  std::string file;
  std::int32_t line_length = 0;
  exact_percent clip_percent{5, 1};  // 0.5
  std::string clip_text = "0.5";     // as given, for the report
  int bins = 32;
  std::optional<stretch_bounds> stretch;
  bool tsv = false;
  bool preview = false;
  std::optional<colour_mode> preview_mode;  // empty: chosen automatically
  // How the picture of --preview and --tune is drawn: --graphics, or
  // characters where --preview=MODE is given alone.
  graphics_request graphics = graphics_request::automatic;
  int width = 0;                            // 0: the terminal's, else 80
  int height = 0;                           // 0: the terminal's less 2, else 40
  bool report = true;
  bool print_bounds = false;  // only the suggested bounds, for scripts
  bool tune = false;          // the interactive view
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program name. Throws failure
// (exit_bad_usage) naming the offending option or argument.
rawhist_options parse_rawhist_options(const std::vector<std::string>& args);

extern const char* const rawhist_usage;

}  // namespace rawstretch

#endif
