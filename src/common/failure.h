// SPDX-License-Identifier: MIT
// How lower layers report a failure: what, why, and the exit status. Only
// the entry point prints it.
#ifndef RAWSTRETCH_FAILURE_H
#define RAWSTRETCH_FAILURE_H

#include <stdexcept>
#include <string>

namespace rawstretch {

enum exit_status : int {
  exit_success = 0,
  exit_io_error = 1,    // a file or the console failed
  exit_bad_answer = 2,  // an answer was missing or wrong
  exit_bad_usage = 2,   // rawhist: a bad command line
  exit_no_choice = 1,   // rawhist --tune was left without choosing bounds
};

class failure : public std::runtime_error {
 public:
  // message() is "<what>: <why>".
  failure(exit_status status, const std::string& what, const std::string& why)
      : std::runtime_error(what + ": " + why), status_(status), what_(what), why_(why) {}
  exit_status status() const { return status_; }
  std::string message() const { return what(); }
  const std::string& what_failed() const { return what_; }
  const std::string& why() const { return why_; }

  // An ending with `status` that the user chose and needs no message.
  static failure silent(exit_status status) {
    failure f(status, "", "");
    f.silent_ = true;
    return f;
  }
  bool is_silent() const { return silent_; }

 private:
  exit_status status_;
  std::string what_;
  std::string why_;
  bool silent_ = false;
};

// A failure of the system call `what`; `error` is errno captured right after.
failure io_failure(const std::string& what, int error);

failure answer_failure(const std::string& what, const std::string& why);
failure usage_failure(const std::string& what, const std::string& why);

}  // namespace rawstretch

#endif
