// SPDX-License-Identifier: MIT
// The console dialogue: the prompts, in their order, on the console; the
// answers as white-space-separated words from the answer stream (typed, or
// redirected from a file or a pipe).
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

// Longest file name accepted, in bytes as answered: PATH_MAX on Linux, and
// within the 32,767 UTF-16 units of a long path on Windows.
constexpr std::size_t max_name_bytes = 4096;
// Longest number answer accepted, in characters.
constexpr std::size_t max_number_chars = 32;
// Most white space skipped before answers, in bytes over the whole dialogue:
// generous for any layout, and an end for an endless stream of blank lines.
constexpr std::size_t max_blank_bytes = std::size_t{1} << 20;

// The bytes of the answers (read_answer_byte: no read-ahead), without a
// UTF-8 byte order mark at the very start (as Notepad saves). Once the
// stream has ended (Ctrl-D at a terminal) it is not read again.
class answer_reader {
 public:
  // At most `blank_limit` bytes of white space are skipped before answers.
  explicit answer_reader(std::FILE* answers, std::size_t blank_limit = max_blank_bytes)
      : answers_(answers), blank_limit_(blank_limit) {}

  // The next byte, or EOF at the end. Throws failure on a read error.
  int next_byte();

  std::FILE* stream() const { return answers_; }

  // Counts a white-space byte skipped before an answer; false once more than
  // blank_limit() have been skipped in all.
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

// Skips white space, then returns every byte up to the next white space (or
// the end of the answers), which is consumed; but stops reading once the
// word is longer than `limit` bytes, returning its first limit + 1 bytes.
// Returns nothing when the answers end before a word starts, and when the
// white space skipped passes the reader's limit. Throws failure on a read
// error.
std::optional<std::string> read_word(answer_reader& answers, std::size_t limit);

// Reads the answer called `what` (used in messages) as a word of at most
// `limit` bytes. Throws failure (exit_bad_answer) if the answers have ended
// or hold nothing but white space past the reader's limit, or the word is
// longer or holds a NUL byte.
std::string read_word_answer(answer_reader& answers, const std::string& what, std::size_t limit);

// Reads the answer called `what` as a 32-bit decimal integer, no smaller than
// `minimum`. Throws failure if the answers have ended or the word is not such
// a number.
std::int32_t read_integer_answer(answer_reader& answers, const std::string& what,
                                 std::int32_t minimum);

// Prompts for and reads the input file name, the line length and the output
// file name, each prompt written exactly as given and flushed before its
// answer is awaited.
run_settings ask_files(answer_reader& answers, std::FILE* console);

// Prompts for and reads the low and high levels.
stretch_bounds ask_bounds(answer_reader& answers, std::FILE* console);

}  // namespace rawstretch

#endif
