// SPDX-License-Identifier: MIT
// Terminals (consoles on Windows): detection, size, colour escapes, and the
// text to and from the user. Text is UTF-8 inside the program; on Windows the
// console is met in UTF-16, as its code pages cannot hold every name.
#ifndef RAWSTRETCH_CONSOLE_H
#define RAWSTRETCH_CONSOLE_H

#include <cstdio>
#include <string>

namespace rawstretch {

struct terminal_size {
  int columns = 0;  // 0 when unknown
  int rows = 0;
};

// The size a terminal is taken to have where it does not tell its own.
constexpr terminal_size assumed_terminal_size{80, 24};

// `size`, or assumed_terminal_size where a side is unknown.
terminal_size known_or_assumed(terminal_size size);

// "terminal", or "console" on Windows, for messages.
extern const char* const terminal_word;

// True if `out` is a terminal the tools can draw on.
bool is_terminal(std::FILE* out);

// True if `fd` is a terminal of any kind, also one opened for writing alone
// (CON on Windows), whose bytes would act on the screen.
bool is_terminal_fd(int fd);

// The size of terminal `out`, or zeros.
terminal_size size_of_terminal(std::FILE* out);

// Lets `out` obey colour escapes (on a Windows console, virtual-terminal
// processing); false where it cannot.
bool enable_escapes(std::FILE* out);

// The UTF-8 name an answer's bytes give: on Windows, bytes that are not UTF-8
// are read in the console's input code page; elsewhere the bytes are the name.
std::string name_from_bytes(const std::string& bytes);

// Writes UTF-8 `text` to `out` (to a Windows console as UTF-16). Returns
// false, with errno set, if it cannot.
bool write_text(std::FILE* out, const std::string& text);

// Writes `text` to standard output `out` and flushes it; throws failure
// ("standard output") if it cannot.
void print(std::FILE* out, const std::string& text);

// The next byte of the answers on `in`, or EOF; throws failure on a read
// error. No read-ahead, so what follows the answers stays unread. Text typed
// at a Windows console is read as UTF-16 and served as UTF-8.
int read_answer_byte(std::FILE* in);

}  // namespace rawstretch

#endif
