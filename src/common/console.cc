// SPDX-License-Identifier: MIT
#include "console.h"

#include <cerrno>

#include "failure.h"

namespace rawstretch {

// Both sides are replaced together: 100 columns with 0 rows gives 80 by 24, not 100 by 24.
terminal_size known_or_assumed(terminal_size size) {
  return size.columns > 0 && size.rows > 0 ? size : assumed_terminal_size;
}

void print(std::FILE* out, const std::string& text) {
  errno = 0;
  if (!write_text(out, text) || std::fflush(out) == EOF) {
    // A failure that sets no errno is reported as EIO.
    const int error = errno != 0 ? errno : EIO;
    throw io_failure("standard output", error);
  }
}

}  // namespace rawstretch
