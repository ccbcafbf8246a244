// SPDX-License-Identifier: MIT
// The one way lower layers report a failure: what went wrong, why, and the
// exit status the program ends with. Only the entry point prints it.
#ifndef RAWSTRETCH_FAILURE_H
#define RAWSTRETCH_FAILURE_H

#include <stdexcept>
#include <string>

namespace rawstretch {

// Exit statuses of the program.
enum exit_status : int {
  exit_success = 0,
  exit_io_error = 1,    // a file or the console could not be opened, read or written
  exit_bad_answer = 2,  // an answer was missing or malformed, or named the input as the output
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
  // The two halves of message().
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

// A failure of the operating system call described by `what`; `error` is the
// errno value captured right after the call.
failure io_failure(const std::string& what, int error);

// A failure caused by an answer of the dialogue.
failure answer_failure(const std::string& what, const std::string& why);

// A failure caused by the command line: an unknown option, a bad value.
failure usage_failure(const std::string& what, const std::string& why);

}  // namespace rawstretch

#endif
