// rawhist: the level histogram of a raw 8-bit image, and the bounds to give
// rawstretch for it.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "failure.h"
#include "rawhist_run.h"

int main(int argc, char** argv) {
  try {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    rawstretch::run_rawhist(args, stdout);
    return rawstretch::exit_success;
  } catch (const rawstretch::failure& f) {
    (void)std::fprintf(stderr, "rawhist: %s\n", f.message().c_str());
    return f.status();
  } catch (const std::bad_alloc&) {
    (void)std::fprintf(stderr, "rawhist: memory: out of memory\n");
    return rawstretch::exit_io_error;
  }
}
