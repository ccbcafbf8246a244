// SPDX-License-Identifier: MIT
#include "dialogue.h"

#include <cstdint>

#include "console.h"
#include "failure.h"
#include "numbers.h"
#include "quote.h"

namespace rawstretch {

namespace {

// White space as the C locale defines it, independent of the user's locale.
bool is_blank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr unsigned char byte_order_mark[] = {0xEF, 0xBB, 0xBF};

}  // namespace

int answer_reader::read_byte() {
  // A terminal reads on after Ctrl-D: an end must stay one.
  if (ended_) return EOF;
  const int c = read_answer_byte(answers_);
  ended_ = c == EOF;
  return c;
}

int answer_reader::next_byte() {
  if (!started_) {
    started_ = true;
    // Hold the first bytes while they match the mark; drop a whole mark.
    while (held_count_ < sizeof byte_order_mark) {
      const int c = read_byte();
      if (c == EOF) break;
      held_[held_count_++] = static_cast<unsigned char>(c);
      if (c != byte_order_mark[held_count_ - 1]) break;
    }
    if (held_count_ == sizeof byte_order_mark && held_[2] == byte_order_mark[2]) held_count_ = 0;
  }
  if (held_next_ < held_count_) return held_[held_next_++];
  return read_byte();
}

std::optional<std::string> read_word(answer_reader& answers, std::size_t limit) {
  int c = answers.next_byte();
  while (c != EOF && is_blank(c)) {
    // Endless white space (yes '' | rawstretch) must end the run too.
    if (!answers.skip_blank()) return std::nullopt;
    c = answers.next_byte();
  }
  if (c == EOF) return std::nullopt;
  std::string word;
  for (;;) {
    word.push_back(static_cast<char>(c));
    // Past the limit at once: an endless answer (/dev/zero) must not hold the run.
    if (word.size() > limit) break;
    c = answers.next_byte();
    // The blank that ends the word belongs to no answer and is consumed.
    if (c == EOF || is_blank(c)) break;
  }
  return word;
}

std::string read_word_answer(answer_reader& answers, const std::string& what, std::size_t limit) {
  std::optional<std::string> word = read_word(answers, limit);
  if (!word && answers.too_much_blank()) {
    throw answer_failure(what, "no answer, and more than " + std::to_string(answers.blank_limit()) +
                                   " bytes of white space before the answers");
  }
  if (!word) throw answer_failure(what, "no answer (standard input ended)");
  if (word->size() > limit) {
    throw answer_failure(what, quoted(word->substr(0, 16)) + "... is longer than " +
                                   std::to_string(limit) + " bytes");
  }
  // A name would end at the NUL byte and open another file than the one typed.
  if (word->find('\0') != std::string::npos) {
    throw answer_failure(what, quoted(*word) + " holds a NUL byte");
  }
  return *word;
}

std::int32_t read_integer_answer(answer_reader& answers, const std::string& what,
                                 std::int32_t minimum) {
  const std::string word = read_word_answer(answers, what, max_number_chars);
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

run_settings ask_files(answer_reader& answers, std::FILE* console) {
  run_settings settings;
  print(console, " Input file name: ");
  settings.input_name =
      name_from_bytes(read_word_answer(answers, "input file name", max_name_bytes));
  print(console, " Input file line length, pixels: ");
  settings.line_length = read_integer_answer(answers, "line length", 0);
  print(console, " Output file name: ");
  settings.output_name =
      name_from_bytes(read_word_answer(answers, "output file name", max_name_bytes));
  return settings;
}

stretch_bounds ask_bounds(answer_reader& answers, std::FILE* console) {
  print(console, " Enter the low and high histogram values: ");
  stretch_bounds bounds{};
  bounds.low = read_integer_answer(answers, "low histogram value", INT32_MIN);
  bounds.high = read_integer_answer(answers, "high histogram value", INT32_MIN);
  return bounds;
}

}  // namespace rawstretch
