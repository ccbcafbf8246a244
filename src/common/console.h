// SPDX-License-Identifier: MIT
// The console: whether a stream is a terminal (a console on Windows), its
// size, colour escapes, and the text between the tools and the person using
// them. Inside the program all text, names included, is UTF-8 on every
// system; on Windows these functions meet the console, whose own code pages
// cannot show or type every name, in UTF-16. Platform parts:
// console_posix.cc, console_windows.cc.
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

// `size`, or assumed_terminal_size where a side of it is unknown.
terminal_size known_or_assumed(terminal_size size);

// What a terminal is called in messages: "terminal", or "console" on
// Windows.
extern const char* const terminal_word;

// True if `out` is a terminal that the tools can draw on (a console on
// Windows).
bool is_terminal(std::FILE* out);

// True if `fd` is a terminal or console of any kind, also one opened for
// writing alone (CON on Windows), whose bytes would act on the screen.
bool is_terminal_fd(int fd);

// The size of the terminal `out` is, or zeros when it is none.
terminal_size size_of_terminal(std::FILE* out);

// Lets `out` obey colour escapes: on a Windows console this turns on
// virtual-terminal processing, and returns false where that cannot be done;
// elsewhere it returns true.
bool enable_escapes(std::FILE* out);

// The name that the bytes of an answer give, as UTF-8. On Windows, bytes that
// are not UTF-8 are taken in the console's input code page (as a program
// writing to a pipe in that code page sends them); elsewhere the bytes are
// the name.
std::string name_from_bytes(const std::string& bytes);

// Writes the UTF-8 `text` to `out`: to a Windows console as UTF-16, so that
// every character shows whatever the code page, and anywhere else as the
// bytes. Returns false, with errno set, if it cannot be written.
bool write_text(std::FILE* out, const std::string& text);

// Writes `text` to standard output `out` and flushes it; throws failure
// ("standard output") if it cannot.
void print(std::FILE* out, const std::string& text);

// The next byte of the answers on `in`, or EOF at their end; throws failure
// on a read error. A byte at a time, with no read-ahead, so that whatever
// follows the answers is left unread; text typed at a Windows console is
// read with the wide console API and served as UTF-8, whatever the
// console's code page (Ctrl+Z ends it).
int read_answer_byte(std::FILE* in);

}  // namespace rawstretch

#endif
