// SPDX-License-Identifier: MIT
// rawhist: the level histogram of a raw 8-bit image, and the bounds to give
// rawstretch for it.
#include <string>
#include <vector>

#include "entry_point.h"
#include "rawhist_run.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return rawstretch::run_tool("rawhist", [&] { rawstretch::run_rawhist(args, stdout); });
}
