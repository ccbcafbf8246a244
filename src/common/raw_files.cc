// SPDX-License-Identifier: MIT
#include "raw_files.h"

#include <cerrno>

#include "console.h"
#include "failure.h"
#include "file_system.h"
#include "quote.h"
#include "stop.h"

namespace rawstretch {

namespace {

// A failure of a file call, its cause in words that name it on every system.
failure file_failure(const std::string& what, int error) {
  return failure(exit_io_error, what, file_error_text(error));
}

// The size the open file `fd` reports; throws failure if it cannot tell.
std::uint64_t size_of(int fd, const std::string& name_in_message) {
  file_status st;
  if (!status_of(fd, st)) {
    const int error = errno;
    throw io_failure("cannot examine " + name_in_message, error);
  }
  return st.size;
}

// The status of the open file behind `stream`, if the system tells it.
std::optional<file_status> status_of_stream(std::FILE* stream) {
  file_status status;
  const int fd = fileno(stream);
  if (fd < 0 || !status_of(fd, status)) return std::nullopt;
  return status;
}

}  // namespace

void check_output_is_not_input(const std::optional<file_identity>& input,
                               const std::optional<file_identity>& output,
                               const std::string& input_name, const std::string& output_name) {
  if (!input || !output) {
    throw failure(exit_io_error, "cannot create output file " + quoted(output_name),
                  "cannot tell whether it is the input file " + quoted(input_name) +
                      " (the system did not identify " + (input ? "it" : "the input") +
                      "); refusing to overwrite it");
  }
  if (*input == *output) {
    throw answer_failure(
        "output file " + quoted(output_name),
        "is the same file as the input file " + quoted(input_name) + "; refusing to overwrite it");
  }
}

void check_output_is_not_input_pipe(const std::string& input_name, const std::string& output_name) {
  if (is_same_named_pipe(input_name, output_name)) {
    throw answer_failure("output file " + quoted(output_name),
                         "is the same named pipe as the input file " + quoted(input_name) +
                             "; a run cannot both read and write it");
  }
}

input_file::input_file(const std::string& name) : name_(name) {
  const std::string what = "cannot open input file " + quoted(name);
  fd_ = standard_input_named(name);
  if (fd_ < 0) fd_ = open_file(name, open_mode::read);
  file_status st;
  if (fd_ < 0 || !status_of(fd_, st)) {
    const int error = errno;
    if (fd_ >= 0) close_fd(fd_);
    throw file_failure(what, error);
  }
  if (st.type == file_status::kind::directory) {
    close_fd(fd_);
    throw file_failure(what, EISDIR);
  }
  regular_ = st.type == file_status::kind::regular;
  size_ = regular_ ? st.size : 0;
  identity_ = st.identity;
}

input_file::input_file(int fd, const std::string& name) : name_(name), fd_(fd) {
  file_status st;
  if (!status_of(fd_, st)) {
    const int error = errno;
    close_fd(fd_);
    throw file_failure("cannot examine " + quoted(name), error);
  }
  regular_ = st.type == file_status::kind::regular;
  size_ = regular_ ? st.size : 0;
  identity_ = st.identity;
}

input_file::~input_file() {
  if (fd_ >= 0) close_fd(fd_);
}

std::size_t input_file::read_some(std::uint8_t* buffer, std::size_t capacity) {
  for (;;) {
    const long long n = read_fd(fd_, buffer, capacity);
    if (n >= 0) return static_cast<std::size_t>(n);
    const int error = errno;
    if (error != EINTR) throw io_failure("error reading input file " + quoted(name_), error);
  }
}

std::size_t input_file::read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity) {
  const std::uint64_t position = origin_ + offset;
  const auto target = static_cast<long long>(position);
  if (!regular_ || seek_fd(fd_, target, SEEK_SET) != target) {
    const int error = regular_ ? errno : ESPIPE;
    throw io_failure("error reading input file " + quoted(name_), error);
  }
  return read_some(buffer, capacity);
}

std::uint64_t input_file::position() const {
  const long long here = regular_ ? seek_fd(fd_, 0, SEEK_CUR) : -1;
  if (here < 0 || static_cast<std::uint64_t>(here) < origin_) {
    const int error = regular_ ? errno : ESPIPE;
    throw io_failure("cannot examine input file " + quoted(name_), error);
  }
  return static_cast<std::uint64_t>(here) - origin_;
}

bool input_file::readable_within(int milliseconds) const {
  return regular_ || can_read_within(fd_, milliseconds);
}

std::uint64_t input_file::size_now() const {
  const std::uint64_t size = size_of(fd_, "input file " + quoted(name_));
  return size > origin_ ? size - origin_ : 0;
}

void input_file::start_at(std::uint64_t offset) {
  const auto target = static_cast<long long>(offset);
  if (!regular_ || seek_fd(fd_, target, SEEK_SET) != target) {
    const int error = regular_ ? errno : ESPIPE;
    throw io_failure("cannot read input file " + quoted(name_) + " from the end of the answers",
                     error);
  }
  origin_ = offset;
  size_ = size_ > offset ? size_ - offset : 0;
}

std::optional<std::uint64_t> input_file::skip_rest(std::uint8_t* scratch, std::size_t capacity) {
  std::uint64_t skipped = 0;
  const long long here = regular_ ? seek_fd(fd_, 0, SEEK_CUR) : -1;
  const std::uint64_t end = origin_ + size_;  // the reported size, as an offset
  if (here >= 0 && end > static_cast<std::uint64_t>(here)) {
    // Seek over what the reported size promises, once its last byte is read.
    const auto last = static_cast<long long>(end - 1);
    if (seek_fd(fd_, last, SEEK_SET) == last && read_some(scratch, 1) == 1) {
      skipped = end - static_cast<std::uint64_t>(here);
    } else if (seek_fd(fd_, here, SEEK_SET) != here) {
      const int error = errno;
      throw io_failure("error reading input file " + quoted(name_), error);
    }
  }
  // Anything but a regular file is asked only whether it has ended by now:
  // a stream that pauses (a camera, a terminal) must not hold the run.
  if (!regular_ && !can_read_within(fd_, 0)) return std::nullopt;
  if (read_some(scratch, capacity) > 0) return std::nullopt;
  return skipped;
}

std::optional<file_identity> identity_of_stream(std::FILE* stream) {
  const std::optional<file_status> st = status_of_stream(stream);
  return st ? st->identity : std::nullopt;
}

bool is_null_device(std::FILE* stream) {
  const std::optional<file_status> st = status_of_stream(stream);
  return st && st->type == file_status::kind::character_device && !is_terminal_fd(fileno(stream));
}

std::optional<std::uint64_t> position_of_stream(std::FILE* stream) {
  const std::optional<file_status> st = status_of_stream(stream);
  if (!st || st->type != file_status::kind::regular) return std::nullopt;
  const long long here = seek_fd(fileno(stream), 0, SEEK_CUR);
  if (here < 0) return std::nullopt;
  return static_cast<std::uint64_t>(here);
}

output_file::output_file(const std::string& name, const input_file& input)
    : name_(name), created_name_(name) {
  const std::string what = "cannot create output file " + quoted(name);
  // Opened without truncation, so that nothing is lost if it is the input
  // under another name or the run stops early. A file made here is removed
  // on a stop.
  for (int attempt = 0; fd_ < 0; ++attempt) {
    {
      // Made and registered for removal with no stop in between.
      const stop_signals_held held;
      fd_ = open_file(created_name_, open_mode::create_new);
      created_ = fd_ >= 0;
      if (created_) on_stop_remove(fd_, created_name_);
    }
    if (fd_ < 0 && errno == EEXIST) {
      created_name_ = name;
      fd_ = open_file(name, open_mode::write);
      // A dangling link: the file is made where it points, as a shell would,
      // and only that file is removed on a stop, never the user's link.
      if (fd_ < 0 && errno == ENOENT) {
        created_name_ = missing_link_target(name);
        if (!created_name_.empty()) continue;
        created_name_ = name;
        errno = ENOENT;
      }
    }
    // Removed between the two opens: try again, a few times.
    if (fd_ < 0 && (errno != ENOENT || attempt == 3)) {
      const int error = errno;
      throw file_failure(what, error);
    }
  }
  file_status st;
  if (!status_of(fd_, st)) {
    const int error = errno;
    discard(created_);
    throw io_failure(what, error);
  }
  regular_ = st.type == file_status::kind::regular;
  terminal_ = is_terminal_fd(fd_);
  identity_ = st.identity;
  // A device or pipe as the input (NUL, /dev/null) is no regular file.
  if (regular_ && input.is_regular()) {
    try {
      check_output_is_not_input(input.identity(), identity_, input.name(), name);
    } catch (const failure&) {
      discard(created_);
      throw;
    }
  }
}

void output_file::discard(bool remove) {
  const stop_signals_held held;
  on_stop_leave_alone();
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (remove) {
    close_removing(fd, created_name_);
  } else {
    close_fd(fd);
  }
}

output_file::~output_file() { discard(created_ && !started_); }

void output_file::start() {
  started_ = true;
  on_stop_leave_alone();
  // Devices and pipes cannot be emptied and have nothing to lose.
  if (regular_ && truncate_fd(fd_, 0) != 0) {
    const int error = errno;
    throw io_failure("cannot empty output file " + quoted(name_), error);
  }
}

void output_file::write_all(const std::uint8_t* data, std::size_t count) {
  const std::size_t done = write_fully(fd_, data, count);
  const int error = errno;
  written_ += done;
  if (done < count) throw io_failure("error writing output file " + quoted(name_), error);
}

std::uint64_t output_file::size_now() const { return size_of(fd_, "output file " + quoted(name_)); }

same_file output_file::is_stream(std::FILE* stream) const {
  const std::optional<file_status> st = status_of_stream(stream);
  if (!st) return same_file::no;
  if (identity_ && st->identity)
    return *identity_ == *st->identity ? same_file::yes : same_file::no;
  // Only a regular file can be a regular output; one this run made was never a stream it was given.
  if (!regular_ || created_ || st->type != file_status::kind::regular) return same_file::no;
  return same_by_file_id(fd_, fileno(stream));
}

void output_file::truncate(std::uint64_t length) {
  const std::string what = "cannot cut output file " + quoted(name_) + " back to whole lines";
  if (!regular_) throw io_failure(what, EINVAL);
  if (truncate_fd(fd_, length) != 0) {
    const int error = errno;
    throw io_failure(what, error);
  }
  written_ = length;
}

void output_file::keep_whole_lines_on_stop(std::uint64_t line_length) {
  if (regular_) on_stop_keep_whole_lines(fd_, line_length);
}

void output_file::close() {
  on_stop_leave_alone();
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && close_fd(fd) != 0) {
    const int error = errno;
    throw io_failure("error closing output file " + quoted(name_), error);
  }
}

}  // namespace rawstretch
