// SPDX-License-Identifier: MIT
// rawhist: the level histogram of a raw 8-bit image, and the bounds to give
// rawstretch for it. The wide arguments, so that a file name in any language
// arrives whole.
#include <string>
#include <vector>

#include "console_windows.h"
#include "entry_point.h"
#include "rawhist_run.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(rawstretch::utf8_from_wide(argv[i]));
  return rawstretch::run_tool("rawhist", [&] { rawstretch::run_rawhist(args, stdout); });
}
