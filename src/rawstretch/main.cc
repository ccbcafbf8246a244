// SPDX-License-Identifier: MIT
// rawstretch: linear contrast stretch of a raw 8-bit image, driven by a
// console dialogue. Command-line arguments are ignored.
#include <cstdio>

#include "entry_point.h"
#include "stretch_run.h"

int main() {
  return rawstretch::run_tool("rawstretch", [] { rawstretch::run_stretch(stdin, stdout); });
}
