// SPDX-License-Identifier: MIT
// One run of rawhist: parse the arguments, count the image, print.
#ifndef RAWSTRETCH_RAWHIST_RUN_H
#define RAWSTRETCH_RAWHIST_RUN_H

#include <cstdio>
#include <string>
#include <vector>

namespace rawstretch {

// Writes the help, the version, or the report for the image named in `args`
// to `out`. Throws failure on bad arguments or an unreadable file, and if
// `out` cannot be written.
void run_rawhist(const std::vector<std::string>& args, std::FILE* out);

}  // namespace rawstretch

#endif
