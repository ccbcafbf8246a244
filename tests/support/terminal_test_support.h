// SPDX-License-Identifier: MIT
// What the detection tests feed the detection: an environment given as a
// map, and recorded replies read whole.
#ifndef RAWSTRETCH_TERMINAL_TEST_SUPPORT_H
#define RAWSTRETCH_TERMINAL_TEST_SUPPORT_H

#include <map>
#include <string>

#include "terminal_hints.h"
#include "terminal_replies.h"

namespace rawstretch {
namespace test {

// The hints of an environment that holds just `environment`.
inline terminal_hints hints_of(const std::map<std::string, std::string>& environment) {
  return read_terminal_hints([&](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  });
}

// The replies in `bytes`, read in one piece and finished.
inline terminal_replies replies_of(const std::string& bytes) {
  reply_reader reader;
  reader.add(bytes);
  reader.finish();
  return reader.replies();
}

}  // namespace test
}  // namespace rawstretch

#endif
