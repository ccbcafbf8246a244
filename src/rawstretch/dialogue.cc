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

bool is_line_end(int c) { return c == '\n' || c == '\r'; }

constexpr unsigned char byte_order_mark[] = {0xEF, 0xBB, 0xBF};

// Whether a word that is no number looks like the rest of a name with
// spaces: a folder separator, or a dot before other than a digit (an extension).
bool looks_like_rest_of_name(const std::string& word) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (c == '/' || c == '\\') return true;
    if (c == '.' && i + 1 < word.size() && !(word[i + 1] >= '0' && word[i + 1] <= '9')) return true;
  }
  return false;
}

// Appends code point `code` to `out` as UTF-8; returns the bytes appended.
std::size_t append_utf8(std::uint32_t code, unsigned char* out) {
  if (code < 0x80) {
    out[0] = static_cast<unsigned char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (code >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | (code >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | (code >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (code & 0x3F));
  return 4;
}

failure utf16_failure(const std::string& why) {
  return answer_failure("standard input",
                        "the answers are UTF-16 (they start with its byte order "
                        "mark) but " +
                            why);
}

// Skips white space before an answer; its first byte, or EOF where the
// answers end or the blank limit passes.
int first_byte_of_answer(answer_reader& answers) {
  int c = answers.next_byte();
  while (c != EOF && is_blank(c)) {
    // Endless white space (yes '' | rawstretch) must end the run too.
    if (!answers.skip_blank()) return EOF;
    c = answers.next_byte();
  }
  answers.start_answer();
  return c;
}

// The rest of the word that starts with `word` and then `c`, up to white
// space (consumed) or the end, or its first limit + 1 bytes.
std::string rest_of_word(answer_reader& answers, std::string word, int c, std::size_t limit) {
  while (c != EOF && !is_blank(c) && word.size() <= limit) {
    word.push_back(static_cast<char>(c));
    // Past the limit at once: an endless answer (/dev/zero) must not hold the run.
    if (word.size() > limit) break;
    c = answers.next_byte();
  }
  return word;
}

}  // namespace

int answer_reader::read_byte() {
  // A terminal reads on after Ctrl-D: an end must stay one.
  if (ended_) return EOF;
  const int c = read_answer_byte(answers_);
  ended_ = c == EOF;
  return c;
}

void answer_reader::read_byte_order_mark() {
  // Hold the first bytes while they match a mark; drop a whole mark.
  const int first = read_byte();
  if (first == EOF) return;
  held_[held_count_++] = static_cast<unsigned char>(first);
  if (first == 0xFF || first == 0xFE) {
    const int second = read_byte();
    if (second == EOF) return;
    held_[held_count_++] = static_cast<unsigned char>(second);
    if (!((first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF))) return;
    held_count_ = 0;
    encoding_ = first == 0xFF ? encoding::utf16_little_endian : encoding::utf16_big_endian;
    return;
  }
  if (first != byte_order_mark[0]) return;
  while (held_count_ < sizeof byte_order_mark) {
    const int c = read_byte();
    if (c == EOF) return;
    held_[held_count_++] = static_cast<unsigned char>(c);
    if (c != byte_order_mark[held_count_ - 1]) return;
  }
  held_count_ = 0;
}

int answer_reader::read_utf16_unit() {
  const int a = read_byte();
  if (a == EOF) return EOF;
  const int b = read_byte();
  if (b == EOF) throw utf16_failure("end in half a character");
  return encoding_ == encoding::utf16_little_endian ? a | (b << 8) : (a << 8) | b;
}

// One UTF-16 character read, its UTF-8 held; no more is read, so what
// follows the answers stays unread.
int answer_reader::next_utf16_byte() {
  const int unit = read_utf16_unit();
  if (unit == EOF) return EOF;
  std::uint32_t code = static_cast<std::uint32_t>(unit);
  if (unit >= 0xDC00 && unit <= 0xDFFF) throw utf16_failure("hold half a surrogate pair");
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    const int low = read_utf16_unit();
    if (low < 0xDC00 || low > 0xDFFF) throw utf16_failure("hold half a surrogate pair");
    code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
  }
  held_count_ = append_utf8(code, held_);
  held_next_ = 1;
  return held_[0];
}

int answer_reader::next_byte() {
  if (!started_) {
    started_ = true;
    read_byte_order_mark();
  }
  int c = EOF;
  if (held_next_ < held_count_) {
    c = held_[held_next_++];
  } else if (encoding_ == encoding::utf8) {
    c = read_byte();
  } else {
    c = next_utf16_byte();
  }
  if (is_line_end(c)) ++line_ends_;
  return c;
}

std::optional<std::string> read_word(answer_reader& answers, std::size_t limit) {
  const int c = first_byte_of_answer(answers);
  if (c == EOF) return std::nullopt;
  // The blank that ends the word belongs to no answer and is consumed.
  return rest_of_word(answers, "", c, limit);
}

namespace {

// Throws failure unless `word` is an answer of at most `limit` bytes with no
// NUL byte.
void check_word(const answer_reader& answers, const std::optional<std::string>& word,
                const std::string& what, std::size_t limit) {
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
}

}  // namespace

std::string read_word_answer(answer_reader& answers, const std::string& what, std::size_t limit) {
  const std::optional<std::string> word = read_word(answers, limit);
  check_word(answers, word, what, limit);
  return *word;
}

name_answer read_name_answer(answer_reader& answers, const std::string& what, std::size_t limit) {
  name_answer answer;
  int c = first_byte_of_answer(answers);
  answer.line = answers.answer_line();
  std::optional<std::string> word;
  if (c == '"') {
    // Up to the next double quote, which no Windows name can hold.
    std::string text = "\"";
    bool blank_inside = false;
    for (;;) {
      c = answers.next_byte();
      if (c == '"') break;
      if (c == EOF || is_line_end(c)) {
        // A quote holding white space must close on its line: typed at a
        // console, a forgotten quote would otherwise wait for more lines.
        if (blank_inside) {
          throw answer_failure(what, quoted(text) + " has no closing double quote on its line");
        }
        break;
      }
      if (is_blank(c)) blank_inside = true;
      text.push_back(static_cast<char>(c));
      if (text.size() > limit + 1) break;
    }
    if (c == '"') {
      const int after = answers.next_byte();
      if (after == EOF || is_blank(after)) {
        if (text.size() == 1) throw answer_failure(what, "'\"\"' holds no name");
        answer.name = text.substr(1);
        answer.quoted = true;
        word = answer.name;
      } else if (blank_inside) {
        throw answer_failure(what, quoted(text + "\"") + " is followed by " +
                                       quoted(std::string(1, static_cast<char>(after))) +
                                       "; a name in double quotes ends at the closing quote");
      } else {
        // No white space inside: a word that starts with a quote, as before.
        word = rest_of_word(answers, text + "\"", after, limit);
      }
    } else if (text.size() > limit + 1) {
      word = text.substr(1);
    } else {
      word = text;  // a word that starts with a quote and has no closing one
    }
  } else if (c != EOF) {
    word = rest_of_word(answers, "", c, limit);
  }
  check_word(answers, word, what, limit);
  answer.name = *word;
  return answer;
}

std::int32_t read_integer_answer(answer_reader& answers, const std::string& what,
                                 std::int32_t minimum, const name_answer* after) {
  const std::string word = read_word_answer(answers, what, max_number_chars);
  const std::optional<std::int32_t> value = parse_int32(word);
  if (!value) {
    // A name with spaces, given as words, runs into the number after it.
    const bool rest_of_name = after != nullptr && !after->quoted &&
                              after->line == answers.answer_line() && looks_like_rest_of_name(word);
    throw answer_failure(
        what, quoted(word) + " is not a whole number from " + std::to_string(minimum) + " to " +
                  std::to_string(INT32_MAX) +
                  (rest_of_name ? "; a name with spaces goes in double quotes" : ""));
  }
  if (*value < minimum) {
    throw answer_failure(what, quoted(word) + " is below " + std::to_string(minimum));
  }
  return *value;
}

run_settings ask_files(answer_reader& answers, std::FILE* console) {
  run_settings settings;
  print(console, " Input file name: ");
  const name_answer input = read_name_answer(answers, "input file name", max_name_bytes);
  settings.input_name = name_from_bytes(input.name);
  print(console, " Input file line length, pixels: ");
  settings.line_length = read_integer_answer(answers, "line length", 0, &input);
  print(console, " Output file name: ");
  settings.output = read_name_answer(answers, "output file name", max_name_bytes);
  settings.output_name = name_from_bytes(settings.output.name);
  return settings;
}

stretch_bounds ask_bounds(answer_reader& answers, std::FILE* console,
                          const name_answer* after_name) {
  print(console, " Enter the low and high histogram values: ");
  stretch_bounds bounds{};
  bounds.low = read_integer_answer(answers, "low histogram value", INT32_MIN, after_name);
  bounds.high = read_integer_answer(answers, "high histogram value", INT32_MIN);
  return bounds;
}

}  // namespace rawstretch
