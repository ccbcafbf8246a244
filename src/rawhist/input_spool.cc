// SPDX-License-Identifier: MIT
#include "input_spool.h"

#include <cerrno>

#include "failure.h"
#include "quote.h"

namespace rawstretch {

// Keeps a running copy of the input in an already open temporary file, and turns a failure to make
// or write it into a lasting state. add() goes on only while complete_ holds, and
// finish_with_spool() uses that state at the end to decide whether an image can be given.
input_spool::input_spool(const std::string& input_name, const spool_calls& calls) : calls_(calls) {
  fd_ = calls_.create(folder_);
  if (fd_ < 0) {
    fail("cannot create a temporary file in ", errno);
    return;
  }
  try {
    file_.emplace(fd_, input_name);  // closes fd_ where it fails
  } catch (const failure& e) {
    // The descriptor is closed by now; -1 keeps release() from truncating whatever file gets that
    // number next.
    fd_ = -1;
    cause_ = e.why();
    why_ = "cannot examine a temporary file in " + quoted(folder_) + ": " + cause_;
    return;
  }
  complete_ = true;
}

void input_spool::add(const std::uint8_t* data, std::size_t size) {
  if (!complete_ || size == 0) return;
  if (calls_.write(fd_, data, size) != size) {
    // Read before release(), whose truncation may change errno.
    const int error = errno;
    release();
    fail("cannot write a temporary file in ", error);
  }
}

void input_spool::release() {
  // Emptied rather than closed: file() stays valid for whoever holds it.
  if (fd_ >= 0) (void)truncate_fd(fd_, 0);
}

void input_spool::fail(const std::string& what, int error) {
  complete_ = false;
  cause_ = file_error_text(error);
  why_ = what + quoted(folder_) + ": " + cause_;
}

std::optional<held_image> finish_with_spool(held_image_builder& builder, input_spool* spool) {
  std::optional<held_image> image = builder.finish();
  if (spool == nullptr) return image;
  if (image && image->in_memory()) {
    spool->release();
  } else if (!spool->complete()) {
    // Without every byte in the copy, an image not held in memory cannot be read back.
    image.reset();
  }
  return image;
}

}  // namespace rawstretch
