// rawstretch: linear contrast stretch of a raw 8-bit image, driven by a
// console dialogue. Command-line arguments are ignored.
#include <cstdio>

#include "entry_point.h"
#include "stretch_run.h"

#ifdef _WIN32
#include <io.h>
#define RAWSTRETCH_ISATTY _isatty
#else
#include <unistd.h>
#define RAWSTRETCH_ISATTY isatty
#endif

int main() {
  return rawstretch::run_tool(
      "rawstretch", [] { rawstretch::run_stretch(stdin, stdout, RAWSTRETCH_ISATTY(1) != 0); });
}
