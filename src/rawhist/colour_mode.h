// SPDX-License-Identifier: MIT
// How rawhist draws pictures in the terminal, and the modes' names.
#ifndef RAWSTRETCH_COLOUR_MODE_H
#define RAWSTRETCH_COLOUR_MODE_H

#include <optional>
#include <string>

namespace rawstretch {

// 24-bit grey, the 256-colour grey ramp, or plain characters.
enum class colour_mode { truecolor, grey256, ascii };

// "truecolor", "256" or "ascii", as on the command line.
const char* colour_mode_name(colour_mode mode);

std::optional<colour_mode> colour_mode_named(const std::string& name);

// The mode `--preview` alone picks: ascii for no terminal, a non-empty
// NO_COLOR or a dumb TERM, truecolor for COLORTERM truecolor or 24bit, else
// 256. Null strings are unset.
colour_mode automatic_mode(bool is_terminal, const char* no_color, const char* colorterm,
                           const char* term);

// automatic_mode() as the environment says.
colour_mode automatic_mode_from_environment(bool is_terminal);

// True where TERM is dumb, which can show no view.
bool dumb_terminal(const char* term);

}  // namespace rawstretch

#endif
