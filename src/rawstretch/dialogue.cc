// SPDX-License-Identifier: MIT
#include "dialogue.h"

#include <cerrno>
#include <cstdint>

#include "console_text.h"
#include "failure.h"
#include "numbers.h"

namespace rawstretch {

namespace {

// White space as the C locale defines it, independent of the user's locale.
bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

void write_prompt(std::FILE* console, const char* prompt) {
  errno = 0;
  if (std::fputs(prompt, console) == EOF || std::fflush(console) == EOF) {
    const int error = errno != 0 ? errno : EIO;
    throw io_failure("standard output", error);
  }
}

namespace {

// The next byte of the answers; EOF only at their end. Throws on a read error.
int next_byte(std::FILE* answers) {
  if (is_windows_console(answers)) return next_console_byte(answers);
  errno = 0;
  const int c = std::getc(answers);
  if (c == EOF && std::ferror(answers) != 0) {
    const int error = errno != 0 ? errno : EIO;
    throw io_failure("standard input", error);
  }
  return c;
}

}  // namespace

std::optional<std::string> read_word(std::FILE* answers) {
  int c = next_byte(answers);
  while (c != EOF && is_blank(c)) c = next_byte(answers);
  if (c == EOF) return std::nullopt;
  std::string word;
  while (c != EOF && !is_blank(c)) {
    word.push_back(static_cast<char>(c));
    c = next_byte(answers);
  }
  // The blank that ended the word belongs to no answer and is left consumed.
  return word;
}

std::string read_word_answer(std::FILE* answers, const std::string& what) {
  std::optional<std::string> word = read_word(answers);
  if (!word) throw answer_failure(what, "no answer (standard input ended)");
  // A name would end at the NUL byte and open another file than the one typed.
  if (word->find('\0') != std::string::npos) {
    throw answer_failure(what, quoted(*word) + " holds a NUL byte");
  }
  return *word;
}

std::int32_t read_integer_answer(std::FILE* answers, const std::string& what,
                                 std::int32_t minimum) {
  const std::string word = read_word_answer(answers, what);
  const std::optional<std::int32_t> value = parse_int32(word);
  if (!value) {
    throw answer_failure(what, quoted(word) + " is not a whole number from " +
                                   std::to_string(minimum) + " to " + std::to_string(INT32_MAX));
  }
  if (*value < minimum) {
    throw answer_failure(what, quoted(word) + " is below " + std::to_string(minimum));
  }
  return *value;
}

}  // namespace rawstretch
