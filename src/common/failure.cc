// SPDX-License-Identifier: MIT
#include "failure.h"

#include <cstring>

namespace rawstretch {

// Taking the error as a value keeps it from being changed while the strings are built.
failure io_failure(const std::string& what, int error) {
  return failure(exit_io_error, what, std::strerror(error));
}

failure answer_failure(const std::string& what, const std::string& why) {
  return failure(exit_bad_answer, what, why);
}

// Shares status 2 with answer_failure(), so only the message tells them apart.
failure usage_failure(const std::string& what, const std::string& why) {
  return failure(exit_bad_usage, what, why);
}

}  // namespace rawstretch
