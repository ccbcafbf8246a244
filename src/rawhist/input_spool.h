// SPDX-License-Identifier: MIT
// A copy of a pipe's image in a temporary file, written as the one pass
// reads it, so that an image too large to hold in memory can be read again
// for each picture, as a regular file is. Where the copy cannot be made (no
// temporary folder, a full disk) the pictures fall back to what a pipe got
// without one, and the spool says why; the run goes on.
#ifndef RAWSTRETCH_INPUT_SPOOL_H
#define RAWSTRETCH_INPUT_SPOOL_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "file_system.h"
#include "held_image.h"
#include "raw_files.h"

namespace rawstretch {

// The system calls the spool makes, replaceable in tests: as
// open_temporary_file and write_fully.
struct spool_calls {
  int (*create)(std::string& folder) = open_temporary_file;
  std::size_t (*write)(int fd, const void* data, std::size_t size) = write_fully;
};

class input_spool {
 public:
  // A new temporary file for the image of `input_name`; where it cannot be
  // made, complete() is false and why() says why.
  explicit input_spool(const std::string& input_name, const spool_calls& calls = {});

  // Appends the next `size` bytes, every one or, after a write that fails,
  // none from then on: complete() false, why() saying why, the bytes
  // written so far let go.
  void add(const std::uint8_t* data, std::size_t size);

  // The copy, a regular file called as the input, to read from its start
  // (its read position there until add() moves it); null where it could not
  // be made. Lives as long as the spool.
  input_file* file() { return file_ ? &*file_ : nullptr; }

  // Whether the copy holds every byte added.
  bool complete() const { return complete_; }

  // Why the copy is not complete, in words for the user ("cannot create a
  // temporary file in '/tmp': ..."); empty while it is.
  const std::string& why() const { return why_; }
  // The system's cause alone ("No space left on device").
  const std::string& cause() const { return cause_; }

  // Lets go of the bytes written (their space), the copy no longer needed.
  void release();

 private:
  void fail(const std::string& what, int error);

  spool_calls calls_;
  std::string folder_;
  int fd_ = -1;  // file_'s descriptor, for the writes
  std::optional<input_file> file_;
  bool complete_ = false;
  std::string why_;
  std::string cause_;
};

// The image `builder` holds (finish() called here): read again from
// `spool`'s copy where it was too large to hold in memory, or nothing
// where that copy is not complete. `spool` (may be null) is released where
// the image is held in memory, which needs no copy.
std::optional<held_image> finish_with_spool(held_image_builder& builder, input_spool* spool);

}  // namespace rawstretch

#endif
