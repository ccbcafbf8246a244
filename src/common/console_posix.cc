// SPDX-License-Identifier: MIT
#include "console_posix.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "console.h"
#include "failure.h"

namespace rawstretch {

const char* const terminal_word = "terminal";

terminal_size size_of_terminal_fd(int fd) {
  winsize size{};
  // The call fails on a descriptor that is no terminal, which gives zeros; known_or_assumed() can
  // turn those into a usable size.
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

bool is_terminal(std::FILE* out) { return isatty(fileno(out)) != 0; }

bool is_terminal_fd(int fd) { return isatty(fd) != 0; }

terminal_size size_of_terminal(std::FILE* out) { return size_of_terminal_fd(fileno(out)); }

bool enable_escapes(std::FILE*) { return true; }

std::string name_from_bytes(const std::string& bytes) { return bytes; }

bool write_text(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

int read_answer_byte(std::FILE* in) {
  // Unsigned, so that byte 0xFF is returned as 255 and not mistaken for EOF.
  unsigned char byte = 0;
  for (;;) {
    // Reads the descriptor directly, one byte a call, because stdio's buffer would swallow bytes
    // beyond the answers. An interrupting signal only repeats the read.
    const ssize_t n = read(fileno(in), &byte, 1);
    if (n == 1) return byte;
    if (n == 0) return EOF;
    const int error = errno;
    if (error != EINTR) throw io_failure("standard input", error);
  }
}

}  // namespace rawstretch
