// SPDX-License-Identifier: MIT
// Names shown in messages and reports so that they can neither act on the
// terminal nor pass for other names.
#ifndef RAWSTRETCH_QUOTE_H
#define RAWSTRETCH_QUOTE_H

#include <string>

namespace rawstretch {

// A name quoted for messages as a POSIX shell would take it back: 'name',
// with a single quote as \' and each byte that is not printable text
// (control bytes, bytes that are not UTF-8, C1 controls) escaped in a $'...'
// segment, so that nothing in a name can act on the terminal:
// 'a'$'\033''[1m'.
std::string quoted(const std::string& name);

// The name as it is when it needs no quoting (letters, digits, %+,-./:=@_
// and printable UTF-8), otherwise quoted(name).
std::string quoted_if_needed(const std::string& name);

}  // namespace rawstretch

#endif
