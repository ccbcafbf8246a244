// SPDX-License-Identifier: MIT
// The two image files of a run, opened for raw byte I/O (no text translation
// on any platform). Every operation throws failure naming the file.
#ifndef RAWSTRETCH_RAW_FILES_H
#define RAWSTRETCH_RAW_FILES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "file_identity.h"

namespace rawstretch {

// Throws failure if the output is the input (exit_bad_answer) or either
// identity is unknown (exit_io_error), so the check is never skipped.
void check_output_is_not_input(const std::optional<file_identity>& input,
                               const std::optional<file_identity>& output,
                               const std::string& input_name, const std::string& output_name);

// Throws failure (exit_bad_answer) if both names are one named pipe, before
// either is opened: the input would wait for a writer that only we could be.
void check_output_is_not_input_pipe(const std::string& input_name, const std::string& output_name);

// Where an image's bytes come from: an input_file, or a stand-in in tests.
class input_source {
 public:
  virtual ~input_source() = default;
  virtual const std::string& name() const = 0;
  virtual bool is_regular() const = 0;
  // A regular file's size when opened, and now; either may be wrong (/proc, /sys).
  virtual std::uint64_t size() const = 0;
  virtual std::uint64_t size_now() const = 0;
  // Up to `capacity` bytes; 0 only at the end. Throws failure on an error.
  virtual std::size_t read_some(std::uint8_t* buffer, std::size_t capacity) = 0;
  // The bytes from here to the end, where that end can be found without
  // waiting; nothing otherwise (a pipe still flowing, /dev/zero, a growing file).
  virtual std::optional<std::uint64_t> skip_rest(std::uint8_t* scratch, std::size_t capacity) = 0;
};

class input_file final : public input_source {
 public:
  // Opens `name` (standard input itself where the name denotes it and it is
  // no regular file). Throws failure if it cannot, or it is a directory.
  explicit input_file(const std::string& name);
  // Takes `fd`, a regular file open for reading (the temporary copy of a
  // pipe, for one), as the input called `name`, and closes it at the end.
  // Throws failure, having closed it, if the system cannot examine it.
  input_file(int fd, const std::string& name);
  ~input_file() override;
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;

  const std::string& name() const override { return name_; }
  bool is_regular() const override { return regular_; }
  std::uint64_t size() const override { return size_; }
  std::uint64_t size_now() const override;
  // Empty if the system could not tell it.
  const std::optional<file_identity>& identity() const { return identity_; }

  // Whether a read would return within `milliseconds` (always for a regular
  // file); false where the system cannot tell.
  bool readable_within(int milliseconds) const;

  // Starts the image `offset` bytes into a regular file; sizes count from
  // there. Throws failure if it cannot.
  void start_at(std::uint64_t offset);

  std::size_t read_some(std::uint8_t* buffer, std::size_t capacity) override;
  // Reads up to `capacity` bytes from `offset` bytes into the image of a
  // regular file, moving the read position there; 0 at its end. Throws
  // failure if it cannot.
  std::size_t read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t capacity);
  // The read position of a regular file, from the image's start (where
  // standard input was left by the program before, for one). Throws
  // failure if the system cannot tell it.
  std::uint64_t position() const;
  std::optional<std::uint64_t> skip_rest(std::uint8_t* scratch, std::size_t capacity) override;

 private:
  std::string name_;
  int fd_ = -1;
  bool regular_ = false;
  std::uint64_t size_ = 0;
  std::uint64_t origin_ = 0;  // where the image starts in the file
  std::optional<file_identity> identity_;
};

// The identity of the file or pipe behind `stream`, if the system tells it.
std::optional<file_identity> identity_of_stream(std::FILE* stream);

// True if `stream` is a character device that is not a terminal (/dev/null).
bool is_null_device(std::FILE* stream);

// The read position of `stream`, where it has one (a regular file).
std::optional<std::uint64_t> position_of_stream(std::FILE* stream);

class output_file {
 public:
  // Opens `name` for writing, creating it (where a dangling link points, for
  // one); an existing file keeps its contents until start(). Throws failure
  // (exit_bad_answer), touching nothing, when it is `input`.
  output_file(const std::string& name, const input_file& input);
  // Removes a file this run created and never started, as a stop would.
  ~output_file();
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  const std::string& name() const { return name_; }
  // False for a pipe or device, which truncate() cannot cut.
  bool is_regular() const { return regular_; }
  bool is_terminal() const { return terminal_; }  // a console on Windows

  // Whether this output is the file or pipe behind `stream`; cannot tell
  // where a partial identity matches (wine's standard handles).
  same_file is_stream(std::FILE* stream) const;

  // Empties an existing regular file. Throws failure if it cannot.
  void start();

  // Writes all `count` bytes or throws failure, having perhaps stored some.
  void write_all(const std::uint8_t* data, std::size_t count);

  // Until close(), a stop cuts a regular file back to whole lines.
  void keep_whole_lines_on_stop(std::uint64_t line_length);

  // Bytes written since start(); a failed write may have stored more, which size_now() tells.
  std::uint64_t written() const { return written_; }
  std::uint64_t size_now() const;

  // Cuts a regular file back to `length` bytes; throws failure if it cannot.
  void truncate(std::uint64_t length);

  // Closes the file; throws failure on any error the close reveals.
  void close();

 private:
  // Closes the file, and removes it if `remove` and it still has its name.
  void discard(bool remove);

  std::string name_;
  std::string created_name_;  // name_, or where a link to no file pointed
  int fd_ = -1;
  bool regular_ = false;
  bool terminal_ = false;
  std::optional<file_identity> identity_;
  bool created_ = false;  // this run made the file
  bool started_ = false;
  std::uint64_t written_ = 0;
};

}  // namespace rawstretch

#endif
