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

// Refuses an output that is the input: throws failure (exit_bad_answer) if
// the two identities are equal, and (exit_io_error) if either could not be
// read, so that the check is never skipped. Only a regular output file and a
// regular input are checked: a device or pipe (/dev/null, NUL) holds nothing
// to lose, and is never the same file as a regular one.
void check_output_is_not_input(const std::optional<file_identity>& input,
                               const std::optional<file_identity>& output,
                               const std::string& input_name, const std::string& output_name);

// Refuses (exit_bad_answer) an output that is the same named pipe as the
// input, by name, before either is opened: opening the input would wait
// for a writer that only this run could be. Standard input is not opened
// again (see input_file), and is left to the check of the standard
// streams.
void check_output_is_not_input_pipe(const std::string& input_name, const std::string& output_name);

// Where an image's bytes come from: an input_file, or a stand-in in tests.
class input_source {
 public:
  virtual ~input_source() = default;
  virtual const std::string& name() const = 0;
  // True for a regular file, whose size() is then reported.
  virtual bool is_regular() const = 0;
  // The size a regular file reported when opened; it may be wrong (0 for
  // /proc files, a whole page for /sys files).
  virtual std::uint64_t size() const = 0;
  // The size a regular file reports now.
  virtual std::uint64_t size_now() const = 0;
  // Reads up to `capacity` bytes; returns how many came in, 0 only at the end
  // of the input. Throws failure on a read error.
  virtual std::size_t read_some(std::uint8_t* buffer, std::size_t capacity) = 0;
  // Counts the bytes from the current position to the end of the input
  // where that end is known, using `scratch` for reads: what a regular
  // file's size says is left is skipped, and then one read must find the
  // end; anything but a regular file is read only if that read would not
  // wait. Returns nothing if the end is not found so (a pipe still flowing
  // or paused, /dev/zero, a file that grows): such an input may never end.
  virtual std::optional<std::uint64_t> skip_rest(std::uint8_t* scratch, std::size_t capacity) = 0;
};

class input_file final : public input_source {
 public:
  // Opens `name` for reading. Throws if it cannot be opened or is a directory.
  explicit input_file(const std::string& name);
  ~input_file() override;
  input_file(const input_file&) = delete;
  input_file& operator=(const input_file&) = delete;

  const std::string& name() const override { return name_; }
  bool is_regular() const override { return regular_; }
  std::uint64_t size() const override { return size_; }
  std::uint64_t size_now() const override;
  // Empty if the system could not tell it.
  const std::optional<file_identity>& identity() const { return identity_; }

  // Waits up to `milliseconds` for a read to have something to return (a
  // regular file always has). Returns whether it has; false at once where
  // the system cannot tell (Windows, but for a regular file).
  bool readable_within(int milliseconds) const;

  // Makes the image start `offset` bytes into a regular file, as if the
  // bytes before it were not part of the file: sizes are counted from there.
  // Throws failure if the file cannot be positioned there.
  void start_at(std::uint64_t offset);

  std::size_t read_some(std::uint8_t* buffer, std::size_t capacity) override;
  // A regular file's reported size is seeked over, once reading its last
  // byte shows that the file holds that much.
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

// The identity of the file `name` denotes (links followed), if it exists and
// the system tells it without opening it (POSIX); opening could wait or
// connect (a named pipe). Always empty on Windows.
std::optional<file_identity> identity_of_name(const std::string& name);

// True if `stream` is a device that takes any bytes and holds none, such as
// /dev/null: a character device that is not a terminal.
bool is_null_device(std::FILE* stream);

// The read position of `stream`'s file descriptor, if it has one (a regular
// file); pipes and terminals have none.
std::optional<std::uint64_t> position_of_stream(std::FILE* stream);

class output_file {
 public:
  // Opens `name` for writing, creating it if it does not exist; an existing
  // file keeps its contents until start(). Refuses (exit_bad_answer) without
  // touching it when it is the same file as `input`.
  output_file(const std::string& name, const input_file& input);
  // Removes the file if this run created it and never started writing, so
  // that a run that stops before its pass leaves nothing behind; a stop
  // signal does the same meanwhile (see stop.h).
  ~output_file();
  output_file(const output_file&) = delete;
  output_file& operator=(const output_file&) = delete;

  const std::string& name() const { return name_; }
  // False for a pipe or device, which truncate() cannot cut.
  bool is_regular() const { return regular_; }
  // True for a terminal (on Windows, a console: what GetConsoleMode takes).
  bool is_terminal() const { return terminal_; }
  // Empty if the system could not tell it.
  const std::optional<file_identity>& identity() const { return identity_; }

  // Whether this output is the file or pipe behind `stream`. Where the
  // system identifies a regular output but the stream only in part (wine
  // gives the standard handles it inherits from Linux a file id but no
  // volume), a file id that differs tells them apart, and one that matches
  // cannot tell.
  same_file is_stream(std::FILE* stream) const;

  // Empties an existing regular file: from here on its earlier contents are
  // gone. Throws failure if it cannot be emptied.
  void start();

  // Writes all `count` bytes or throws failure (a full disk included). A
  // write that fails may have stored part of its bytes.
  void write_all(const std::uint8_t* data, std::size_t count);

  // From here on a stop signal cuts a regular file back to whole lines of
  // `line_length` bytes (see stop.h), until close().
  void keep_whole_lines_on_stop(std::uint64_t line_length);

  // Bytes that the writes since start() reported written. A write that
  // failed may have stored more: see size_now().
  std::uint64_t written() const { return written_; }

  // The size of a regular file now: after a failed write, what it holds.
  // Throws failure if the system does not tell it.
  std::uint64_t size_now() const;

  // Cuts the file back to `length` bytes. Throws if the file cannot be cut
  // (it is not a regular file, for one).
  void truncate(std::uint64_t length);

  // Closes the file, reporting any error the close reveals.
  void close();

 private:
  // Closes the file, and removes it if `remove` and it still has its name.
  void discard(bool remove);

  std::string name_;
  // The name the run made the file under: name_, or where a symbolic link
  // to no file pointed.
  std::string created_name_;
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
