// SPDX-License-Identifier: MIT
// What both tools' main functions share.
#ifndef RAWSTRETCH_ENTRY_POINT_H
#define RAWSTRETCH_ENTRY_POINT_H

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "console.h"
#include "failure.h"

namespace rawstretch {

// Runs `body`. Returns exit_success, or prints "<tool>: <what>: <why>" on
// standard error (nothing for a silent failure) and returns the failure's
// exit status.
template <typename Body>
int run_tool(const char* tool, Body&& body) {
  try {
    body();
    return exit_success;
  } catch (const failure& f) {
    if (!f.is_silent()) (void)write_text(stderr, std::string(tool) + ": " + f.message() + "\n");
    return f.status();
  } catch (const std::bad_alloc&) {
    (void)std::fprintf(stderr, "%s: memory: out of memory\n", tool);
    return exit_io_error;
  } catch (const std::exception& e) {
    (void)write_text(stderr, std::string(tool) + ": internal error: " + e.what() + "\n");
    return exit_io_error;
  }
}

}  // namespace rawstretch

#endif
