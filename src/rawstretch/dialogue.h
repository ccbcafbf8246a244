// SPDX-License-Identifier: MIT
// The console dialogue: the prompts in their order, and the answers as
// white-space-separated words from the answer stream; a name may be given
// in double quotes to hold spaces.
#ifndef RAWSTRETCH_DIALOGUE_H
#define RAWSTRETCH_DIALOGUE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "level_mapping.h"

namespace rawstretch {

// Longest file name accepted, in bytes: PATH_MAX on Linux, and within a Windows long path.
constexpr std::size_t max_name_bytes = 4096;
constexpr std::size_t max_number_chars = 32;
// Most white space skipped over the whole dialogue: an end for an endless stream of blank lines.
constexpr std::size_t max_blank_bytes = std::size_t{1} << 20;

// The bytes of the answers, without a leading UTF-8 byte order mark (as
// Notepad saves); answers that start with a UTF-16 byte order mark (as
// Windows PowerShell's > writes them), little- or big-endian, are served as
// UTF-8. Once ended (Ctrl-D at a terminal) it is not read again.
class answer_reader {
 public:
  explicit answer_reader(std::FILE* answers, std::size_t blank_limit = max_blank_bytes)
      : answers_(answers), blank_limit_(blank_limit) {}

  // The next byte, or EOF at the end. Throws failure on a read error, or
  // (exit_bad_answer) on UTF-16 that ends inside a character or holds an
  // unpaired surrogate.
  int next_byte();

  // Marks where an answer starts; answer_line() then tells its line, as the
  // line ends served before it (CR and LF each count), so that two answers
  // with the same one are on one line.
  void start_answer() { answer_line_ = line_ends_; }
  std::size_t answer_line() const { return answer_line_; }

  // Counts a white-space byte skipped; false once past blank_limit() in all.
  bool skip_blank() { return ++blanks_ <= blank_limit_; }
  bool too_much_blank() const { return blanks_ > blank_limit_; }
  std::size_t blank_limit() const { return blank_limit_; }

 private:
  enum class encoding { utf8, utf16_little_endian, utf16_big_endian };

  int read_byte();
  void read_byte_order_mark();
  int read_utf16_unit();
  int next_utf16_byte();

  std::FILE* answers_;
  std::size_t blank_limit_;
  bool ended_ = false;
  std::size_t blanks_ = 0;
  bool started_ = false;
  std::size_t line_ends_ = 0;
  std::size_t answer_line_ = 0;
  encoding encoding_ = encoding::utf8;
  // Bytes to serve before reading on: those read while looking for a byte
  // order mark, or the UTF-8 of a UTF-16 character.
  unsigned char held_[4] = {};
  std::size_t held_count_ = 0;
  std::size_t held_next_ = 0;
};

// A name as answered, and how.
struct name_answer {
  std::string name;
  bool quoted = false;   // given in double quotes
  std::size_t line = 0;  // its answer_reader::answer_line()
};

// The answers of the dialogue that decide the files and their layout.
struct run_settings {
  std::string input_name;
  std::int32_t line_length = 0;
  std::string output_name;
  name_answer output;  // as answered, for the message of a bound that follows it
};

// Skips white space and returns the word up to the next white space (which
// is consumed), or its first limit + 1 bytes if longer. Nothing when the
// answers end first or the blank limit passes. Throws failure on a read error.
std::optional<std::string> read_word(answer_reader& answers, std::size_t limit);

// Reads the answer called `what` (for messages), a word of at most `limit`
// bytes. Throws failure (exit_bad_answer) if there is none, or it is longer
// or holds a NUL byte.
std::string read_word_answer(answer_reader& answers, const std::string& what, std::size_t limit);

// Reads the answer called `what`, a name of at most `limit` bytes: a word,
// or, where the answer starts with a double quote, what the quotes hold, up
// to the next double quote, which white space or the end must follow. An
// answer that starts with a double quote but holds no white space up to its
// end and is not such a quoted name is a word, quotes and all. Throws failure
// (exit_bad_answer) as read_word_answer does, and where the quotes hold
// nothing, text follows the closing quote, or a quote holding white space is
// not closed on its line.
name_answer read_name_answer(answer_reader& answers, const std::string& what, std::size_t limit);

// Reads the answer called `what`, a 32-bit decimal integer >= `minimum`.
// Throws failure if there is none, or it is not such a number; where it came
// on the line of `after`, an unquoted name, and looks like the rest of a name
// with spaces, the message says that such a name goes in double quotes.
std::int32_t read_integer_answer(answer_reader& answers, const std::string& what,
                                 std::int32_t minimum, const name_answer* after = nullptr);

// Asks for the input name, the line length and the output name, each prompt
// flushed before its answer is awaited.
run_settings ask_files(answer_reader& answers, std::FILE* console);

// Prompts for and reads the low and high levels; `after_name`, the output
// name as answered, for the message of a low bound that is the rest of it.
stretch_bounds ask_bounds(answer_reader& answers, std::FILE* console,
                          const name_answer* after_name = nullptr);

}  // namespace rawstretch

#endif
