// SPDX-License-Identifier: MIT
#include "console_windows.h"

#include <cerrno>

#include "console.h"
#include "failure.h"
#include "utf16.h"
#include "utf8.h"
#include "windows_api.h"

namespace rawstretch {

const char* const terminal_word = "console";

namespace {

std::wstring wide_from(UINT code_page, const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(code_page, 0, text.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(code_page, 0, text.data(), size, &wide[0], n);
  return wide;
}

HANDLE console_handle(std::FILE* f) {
  const HANDLE handle = handle_of(_fileno(f));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

std::wstring wide_from_utf8(const std::string& text) { return wide_from(CP_UTF8, text); }

std::string utf8_from_wide(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, &utf8[0], n, nullptr, nullptr);
  return utf8;
}

std::string name_from_bytes(const std::string& bytes) {
  if (is_utf8(bytes)) return bytes;
  UINT code_page = GetConsoleCP();
  if (code_page == 0) code_page = GetOEMCP();  // no console: the one a console would have
  return utf8_from_wide(wide_from(code_page, bytes));
}

bool write_console(HANDLE console, const std::string& text) {
  const std::wstring wide = wide_from_utf8(text);
  for (std::size_t done = 0; done < wide.size();) {
    // The console converts each piece alone: a split pair would show as two replacement characters.
    const DWORD chunk =
        static_cast<DWORD>(utf16_piece_size(wide.data() + done, wide.size() - done, 4096));
    DWORD written = 0;
    if (!WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0) {
      errno = EIO;
      return false;
    }
    done += written;
  }
  return true;
}

bool write_text(std::FILE* out, const std::string& text) {
  const HANDLE console = console_handle(out);
  if (console == nullptr) return std::fwrite(text.data(), 1, text.size(), out) == text.size();
  if (std::fflush(out) == EOF) return false;
  return write_console(console, text);
}

namespace {

// The next byte of the text typed at the console `answers`, or EOF at its end (Ctrl+Z).
int next_console_byte(std::FILE* answers) {
  // The typed text not yet handed out, as UTF-8. One console serves a run.
  static std::string pending;
  static std::size_t at = 0;
  static std::wstring high_surrogate;  // the first half of a pair cut by a read
  static bool ended = false;
  while (at == pending.size()) {
    if (ended) return EOF;
    wchar_t buffer[1024];
    DWORD got = 0;
    if (!ReadConsoleW(console_handle(answers), buffer, 1024, &got, nullptr)) {
      // Ctrl+C or Ctrl+Break cut the read short: the control handler is
      // ending the run (or the caller turned Ctrl+C off), so read on.
      if (GetLastError() == ERROR_OPERATION_ABORTED) continue;
      throw io_failure("standard input", EIO);
    }
    // A read cut short may come back empty; Ctrl+Z comes as a character.
    if (got == 0) continue;
    std::wstring text = high_surrogate + std::wstring(buffer, got);
    high_surrogate.clear();
    // Ctrl+Z ends the answers, as in a C program.
    const std::size_t stop = text.find(L'\x1a');
    if (stop != std::wstring::npos) {
      ended = true;
      text.resize(stop);
    } else if (text.back() >= 0xD800 && text.back() <= 0xDBFF) {
      high_surrogate = text.back();
      text.pop_back();
    }
    pending = utf8_from_wide(text);
    at = 0;
  }
  return static_cast<unsigned char>(pending[at++]);
}

}  // namespace

int read_answer_byte(std::FILE* in) {
  if (console_handle(in) != nullptr) return next_console_byte(in);
  unsigned char byte = 0;
  for (;;) {
    const int n = _read(_fileno(in), &byte, 1);
    if (n == 1) return byte;
    if (n == 0) return EOF;
    const int error = errno;
    if (error != EINTR) throw io_failure("standard input", error);
  }
}

bool is_terminal(std::FILE* out) { return console_handle(out) != nullptr; }

bool is_terminal_fd(int fd) {
  // GetConsoleMode needs a handle open for reading (_isatty() is true for
  // NUL too); one for writing alone is a console if it takes an empty console
  // write, of text (CON, CONOUT$) or input records (CONIN$).
  const HANDLE handle = handle_of(fd);
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) return true;
  if (GetFileType(handle) != FILE_TYPE_CHAR) return false;
  DWORD written = 0;
  INPUT_RECORD record{};
  return WriteConsoleW(handle, L"", 0, &written, nullptr) ||
         WriteConsoleInputW(handle, &record, 0, &written);
}

bool console_window(HANDLE console, SMALL_RECT& window) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console == nullptr || !GetConsoleScreenBufferInfo(console, &info)) return false;
  window = info.srWindow;
  return true;
}

terminal_size size_of_console(HANDLE console) {
  SMALL_RECT window;
  if (!console_window(console, window)) return {};
  return {window.Right - window.Left + 1, window.Bottom - window.Top + 1};
}

terminal_size size_of_terminal(std::FILE* out) { return size_of_console(console_handle(out)); }

bool enable_escapes(std::FILE* out) {
  const HANDLE console = console_handle(out);
  if (console == nullptr) return true;  // a file or pipe takes the escapes as they are
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) return false;
  return SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace rawstretch
