// Command line of rawhist.
#ifndef RAWSTRETCH_RAWHIST_OPTIONS_H
#define RAWSTRETCH_RAWHIST_OPTIONS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level_mapping.h"

namespace rawstretch {

struct rawhist_options {
  std::string file;
  std::int32_t line_length = 0;
  double clip_percent = 0.5;
  int bins = 32;
  std::optional<stretch_bounds> stretch;
  bool tsv = false;
  bool help = false;
  bool version = false;
};

// Parses the arguments after the program name. Throws failure
// (exit_bad_answer) naming the offending option or argument.
rawhist_options parse_rawhist_options(const std::vector<std::string>& args);

extern const char* const rawhist_usage;

}  // namespace rawstretch

#endif
