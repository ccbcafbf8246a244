// SPDX-License-Identifier: MIT
#include "file_system.h"

#include <cerrno>
#include <cstring>

namespace rawstretch {

std::string file_error_text(int error) {
  switch (error) {
    case error_file_in_use:
      return "another program has the file open";
    case error_name_characters:
      return "the name holds characters Windows does not allow in names "
             "(\" * < > ? | or a control character)";
    case error_name_part_too_long:
      return "a part of the name is longer than the 255 characters Windows allows";
    case error_name_not_allowed:
      return "Windows does not allow this name";
    default:
      return std::strerror(error);
  }
}

std::size_t write_fully(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    // A write may take only part: if 4 of 10 bytes go, the next call starts at byte 4 and asks for
    // 6.
    const long long n = write_fd(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of nothing sets no errno and could repeat for ever, so it ends the loop as EIO.
      // The count returned still covers the bytes written before the failure.
      if (n == 0) errno = EIO;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace rawstretch
