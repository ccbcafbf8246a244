// SPDX-License-Identifier: MIT
#include "colour_mode.h"

#include <cstdlib>
#include <cstring>

#include "terminal_hints.h"

namespace rawstretch {

namespace {

// Ties each mode to one name and picks a mode from the terminal and environment. Names are looked
// up by comparing against colour_mode_name, so the two directions cannot disagree, but a mode
// absent from this list would never be found.
constexpr colour_mode all_modes[] = {colour_mode::truecolor, colour_mode::grey256,
                                     colour_mode::ascii};

}  // namespace

const char* colour_mode_name(colour_mode mode) {
  switch (mode) {
    case colour_mode::truecolor:
      return "truecolor";
    case colour_mode::grey256:
      return "256";
    case colour_mode::ascii:
      return "ascii";
  }
  return "";
}

std::optional<colour_mode> colour_mode_named(const std::string& name) {
  for (const colour_mode mode : all_modes) {
    if (name == colour_mode_name(mode)) return mode;
  }
  return std::nullopt;
}

colour_mode automatic_mode(bool is_terminal, const char* no_color, const char* colorterm,
                           const char* term) {
  // Decided before COLORTERM is looked at, so NO_COLOR=1 wins over COLORTERM=truecolor; a null
  // `term` does not count as dumb.
  if (!is_terminal || (no_color != nullptr && no_color[0] != '\0') || dumb_terminal(term)) {
    return colour_mode::ascii;
  }
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0)) {
    return colour_mode::truecolor;
  }
  return colour_mode::grey256;
}

colour_mode automatic_mode_from_environment(bool is_terminal) {
  // getenv gives null for an unset variable, which automatic_mode accepts.
  return automatic_mode(is_terminal, std::getenv("NO_COLOR"), std::getenv("COLORTERM"),
                        environment_hints().term.c_str());
}

bool dumb_terminal(const char* term) { return term != nullptr && std::strcmp(term, "dumb") == 0; }

}  // namespace rawstretch
