// SPDX-License-Identifier: MIT
// How rawhist draws pictures in the terminal, and the names the user gives
// those ways: the one place that knows them.
#ifndef RAWSTRETCH_COLOUR_MODE_H
#define RAWSTRETCH_COLOUR_MODE_H

#include <optional>
#include <string>

namespace rawstretch {

// 24-bit grey, the 256-colour grey ramp, or plain characters.
enum class colour_mode { truecolor, grey256, ascii };

// The name of `mode` on the command line and in reports: "truecolor", "256"
// or "ascii".
const char* colour_mode_name(colour_mode mode);

// The mode called `name`, or nothing if no mode is.
std::optional<colour_mode> colour_mode_named(const std::string& name);

// The mode `--preview` alone picks: plain characters when standard output is
// no terminal, NO_COLOR is set (and not empty) or TERM is dumb, 24-bit grey
// when COLORTERM is truecolor or 24bit, the 256-colour ramp otherwise. The
// strings may be null (unset).
colour_mode automatic_mode(bool is_terminal, const char* no_color, const char* colorterm,
                           const char* term);

// automatic_mode() as the environment (NO_COLOR, COLORTERM, TERM) says.
colour_mode automatic_mode_from_environment(bool is_terminal);

// True where TERM says the terminal is dumb, which can show no view.
bool dumb_terminal(const char* term);

}  // namespace rawstretch

#endif
