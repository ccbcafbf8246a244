// rawstretch: linear contrast stretch of a raw 8-bit image, driven by a
// console dialogue. Command-line arguments are ignored.
#include <cstdio>
#include <new>

#include "failure.h"
#include "stretch_run.h"

#ifdef _WIN32
#include <io.h>
#define RAWSTRETCH_ISATTY _isatty
#else
#include <unistd.h>
#define RAWSTRETCH_ISATTY isatty
#endif

int main() {
  try {
    rawstretch::run_stretch(stdin, stdout, RAWSTRETCH_ISATTY(1) != 0);
    return rawstretch::exit_success;
  } catch (const rawstretch::failure& f) {
    (void)std::fprintf(stderr, "rawstretch: %s\n", f.message().c_str());
    return f.status();
  } catch (const std::bad_alloc&) {
    (void)std::fprintf(stderr, "rawstretch: memory: out of memory\n");
    return rawstretch::exit_io_error;
  }
}
