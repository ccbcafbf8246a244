// SPDX-License-Identifier: MIT
// The console dialogue: the prompts in their order, and the answers as
// white-space-separated words from the answer stream.
#ifndef RAWSTRETCH_DIALOGUE_H
#define RAWSTRETCH_DIALOGUE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "level_mapping.h"

namespace rawstretch {

// The answers of the dialogue that decide the files and their layout.
struct run_settings {
  std::string input_name;
  std::int32_t line_length = 0;
  std::string output_name;
};

// Longest file name accepted, in bytes: PATH_MAX on Linux, and within a Windows long path.
constexpr std::size_t max_name_bytes = 4096;
constexpr std::size_t max_number_chars = 32;
// Most white space skipped over the whole dialogue: an end for an endless stream of blank lines.
constexpr std::size_t max_blank_bytes = std::size_t{1} << 20;

// The bytes of the answers, without a leading UTF-8 byte order mark (as
// Notepad saves). Once ended (Ctrl-D at a terminal) it is not read again.
class answer_reader {
 public:
  explicit answer_reader(std::FILE* answers, std::size_t blank_limit = max_blank_bytes)
      : answers_(answers), blank_limit_(blank_limit) {}

  // The next byte, or EOF at the end. Throws failure on a read error.
  int next_byte();

  // Counts a white-space byte skipped; false once past blank_limit() in all.
  bool skip_blank() { return ++blanks_ <= blank_limit_; }
  bool too_much_blank() const { return blanks_ > blank_limit_; }
  std::size_t blank_limit() const { return blank_limit_; }

 private:
  int read_byte();

  std::FILE* answers_;
  std::size_t blank_limit_;
  bool ended_ = false;
  std::size_t blanks_ = 0;
  bool started_ = false;
  unsigned char held_[3] = {};  // bytes read while looking for a byte order mark
  std::size_t held_count_ = 0;
  std::size_t held_next_ = 0;
};

// Skips white space and returns the word up to the next white space (which
// is consumed), or its first limit + 1 bytes if longer. Nothing when the
// answers end first or the blank limit passes. Throws failure on a read error.
std::optional<std::string> read_word(answer_reader& answers, std::size_t limit);

// Reads the answer called `what` (for messages), a word of at most `limit`
// bytes. Throws failure (exit_bad_answer) if there is none, or it is longer
// or holds a NUL byte.
std::string read_word_answer(answer_reader& answers, const std::string& what, std::size_t limit);

// Reads the answer called `what`, a 32-bit decimal integer >= `minimum`.
// Throws failure if there is none, or it is not such a number.
std::int32_t read_integer_answer(answer_reader& answers, const std::string& what,
                                 std::int32_t minimum);

// Asks for the input name, the line length and the output name, each prompt
// flushed before its answer is awaited.
run_settings ask_files(answer_reader& answers, std::FILE* console);

// Prompts for and reads the low and high levels.
stretch_bounds ask_bounds(answer_reader& answers, std::FILE* console);

}  // namespace rawstretch

#endif
