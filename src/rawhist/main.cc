// SPDX-License-Identifier: MIT
// rawhist: the level histogram of a raw 8-bit image, and the bounds to give
// rawstretch for it.
#include <string>
#include <vector>

#include "console.h"
#include "entry_point.h"
#include "rawhist_run.h"

#ifdef _WIN32
// The wide arguments, so that a file name in any language arrives whole.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(rawstretch::utf8_from_wide(argv[i]));
#else
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
  return rawstretch::run_tool("rawhist", [&] { rawstretch::run_rawhist(args, stdout); });
}
