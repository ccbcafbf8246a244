// SPDX-License-Identifier: MIT
// The console: whether a stream is a terminal (a console on Windows), its
// size, colour escapes, and the text between the tools and the person using
// them. Inside the program all text, names included, is UTF-8 on every
// platform; these functions meet the Windows console, whose own code pages
// cannot show or type every name, in UTF-16.
#ifndef RAWSTRETCH_CONSOLE_H
#define RAWSTRETCH_CONSOLE_H

#include <cstdio>
#include <string>

namespace rawstretch {

struct terminal_size {
  int columns = 0;  // 0 when unknown
  int rows = 0;
};

// True if `out` is a terminal (a console on Windows).
bool is_terminal(std::FILE* out);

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

#ifdef _WIN32
// True if `answers` is a Windows console, whose typed text is read with
// next_console_byte().
bool is_windows_console(std::FILE* answers);

// The next byte of the text typed at the console `answers`, read with the
// wide console API and served as UTF-8, whatever the console's code page;
// EOF at the end (Ctrl+Z). Throws failure on a read error.
int next_console_byte(std::FILE* answers);

std::wstring wide_from_utf8(const std::string& text);
std::string utf8_from_wide(const std::wstring& text);

// Writes the UTF-8 `text` to the console screen buffer `console` (a HANDLE)
// as UTF-16, in pieces that never split a surrogate pair. Returns false,
// with errno set, if it cannot be written.
bool write_console(void* console, const std::string& text);
#endif

}  // namespace rawstretch

#endif
