// SPDX-License-Identifier: MIT
// Names quoted so that they can neither act on the terminal nor pass for others.
#ifndef RAWSTRETCH_QUOTE_H
#define RAWSTRETCH_QUOTE_H

#include <string>

namespace rawstretch {

// `name` as a POSIX shell would take it back: 'name', with \' for a quote
// and bytes that are not printable UTF-8 escaped in $'...' segments.
std::string quoted(const std::string& name);

// `name` itself where it needs no quoting, otherwise quoted(name).
std::string quoted_if_needed(const std::string& name);

}  // namespace rawstretch

#endif
