// SPDX-License-Identifier: MIT
#include "dialogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "failure.h"
#include "quote.h"

namespace rawstretch {
namespace {

// A stream holding `text`, as standard input would when redirected from a
// file.
class answer_file {
 public:
  explicit answer_file(const std::string& text) : file_(std::tmpfile()) {
    if (file_ == nullptr || std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
      throw std::runtime_error("cannot write a temporary file");
    }
    std::rewind(file_);
  }
  ~answer_file() { (void)std::fclose(file_); }
  answer_file(const answer_file&) = delete;
  answer_file& operator=(const answer_file&) = delete;
  std::FILE* get() const { return file_; }
  // The bytes not read yet.
  std::string rest() const {
    std::string text;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
      text.append(buffer, n);
    return text;
  }

 private:
  std::FILE* file_;
};

std::string console_text(std::FILE* console) {
  std::rewind(console);
  std::string text;
  for (int c; (c = std::fgetc(console)) != EOF;) text.push_back(static_cast<char>(c));
  return text;
}

TEST(ReadWord, SplitsOnAnyWhiteSpaceAndKeepsOtherCharacters) {
  answer_file in("  first\tsecond\r\n\n third'$(x)\"  \v\fnaïve");
  answer_reader answers(in.get());
  EXPECT_EQ(read_word(answers, 100), "first");
  EXPECT_EQ(read_word(answers, 100), "second");
  EXPECT_EQ(read_word(answers, 100), "third'$(x)\"");
  EXPECT_EQ(read_word(answers, 100), "naïve");
  EXPECT_EQ(read_word(answers, 100), std::nullopt);
}

// An endless answer must neither hold the run nor fill its memory: reading
// stops one byte past the limit, and nothing more is taken from the stream.
TEST(ReadWord, StopsOneBytePastTheLimit) {
  answer_file in(std::string(10000, 'n') + " next");
  answer_reader answers(in.get());
  EXPECT_EQ(read_word(answers, 4096), std::string(4097, 'n'));
  EXPECT_EQ(in.rest(), std::string(10000 - 4097, 'n') + " next");
}

// White space before answers is bounded over the whole dialogue, so that an
// endless stream of blank lines (yes '' | rawstretch) ends the run. The
// blank that ends an answer is part of it, not of the white space.
TEST(ReadWordAnswer, BoundsTheWhiteSpaceBeforeAnswers) {
  const std::string half(50, '\n');
  const struct {
    std::string text;
    const char* second;  // the second answer, or nullptr where it is refused
  } rows[] = {
      {half + "a\n" + half + "b", "b"},
      {half + "a\n" + half + " b", nullptr},
      {half + "a\n" + half + " ", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(quoted(row.text));
    answer_file in(row.text);
    answer_reader answers(in.get(), 100);
    EXPECT_EQ(read_word_answer(answers, "input file name", 100), "a");
    if (row.second != nullptr) {
      EXPECT_EQ(read_word_answer(answers, "line length", 100), row.second);
      continue;
    }
    try {
      read_word_answer(answers, "line length", 100);
      ADD_FAILURE() << "accepted";
    } catch (const failure& f) {
      EXPECT_EQ(f.status(), exit_bad_answer);
      EXPECT_EQ(f.message(),
                "line length: no answer, and more than 100 bytes of white space "
                "before the answers");
    }
  }
}

// A byte order mark is dropped only whole and only at the very start.
TEST(ReadWord, SkipsAByteOrderMarkAtTheStartOnly) {
  const struct {
    std::string text, first_word;
  } rows[] = {
      {"\xEF\xBB\xBFin.raw 4", "in.raw"},
      {"\xEF\xBB\xBF\nin.raw", "in.raw"},
      {"\xEF\xBBin.raw", "\xEF\xBBin.raw"},
      {"\xEFin.raw", "\xEFin.raw"},
      {"\xEF", "\xEF"},
      {" \xEF\xBB\xBFin.raw", "\xEF\xBB\xBFin.raw"},
      {"in\xEF\xBB\xBF.raw", "in\xEF\xBB\xBF.raw"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(quoted(row.text));
    answer_file in(row.text);
    answer_reader answers(in.get());
    EXPECT_EQ(read_word(answers, 100), row.first_word);
  }
  answer_file only_mark("\xEF\xBB\xBF");
  answer_reader answers(only_mark.get());
  EXPECT_EQ(read_word(answers, 100), std::nullopt);
}

// Names in double quotes hold spaces; an unquoted answer is a word as
// before, also one that starts with a quote and holds no white space.
TEST(ReadNameAnswer, TakesWhatDoubleQuotesHold) {
  const struct {
    std::string text;
    std::vector<std::string> names;  // the names read in turn
    const char* error;               // then this failure, or nullptr
  } rows[] = {
      {"\"My Scans\\scan 1.raw\" 256", {"My Scans\\scan 1.raw", "256"}, nullptr},
      {"\"a b\"\n\"c d\"\r\n", {"a b", "c d"}, nullptr},
      {"\"a b\" \"c\td\" \"e\"", {"a b", "c\td", "e"}, nullptr},
      {"\"C:\\data\\scan.raw\"", {"C:\\data\\scan.raw"}, nullptr},
      {"\"a b\"", {"a b"}, nullptr},
      {"\"\"q\"*?<>|.raw x", {"\"\"q\"*?<>|.raw", "x"}, nullptr},
      {"\"q\"*?<>|.raw x", {"\"q\"*?<>|.raw", "x"}, nullptr},
      {"\"abc\nd", {"\"abc", "d"}, nullptr},
      {"\"abc", {"\"abc"}, nullptr},
      {"\"", {"\""}, nullptr},
      {"a\"b c\"", {"a\"b", "c\""}, nullptr},
      {"my scan.raw", {"my", "scan.raw"}, nullptr},
      {"\"a b", {}, "input file name: '\"a b' has no closing double quote on its line"},
      {"\"a b\nc\" 4", {}, "input file name: '\"a b' has no closing double quote on its line"},
      {"\"\" 4", {}, "input file name: '\"\"' holds no name"},
      {"\"\"", {}, "input file name: '\"\"' holds no name"},
      {"\"a b\"c",
       {},
       "input file name: '\"a b\"' is followed by 'c'; a name in double quotes "
       "ends at the closing quote"},
      {std::string("\"a\0b c\"", 7), {}, "input file name: 'a'$'\\000''b c' holds a NUL byte"},
      {"\"" + std::string(200, 'n') + " x\"",
       {},
       "input file name: 'nnnnnnnnnnnnnnnn'... is "
       "longer than 100 bytes"},
      {"\"" + std::string(98, 'n') + " \" 7", {std::string(98, 'n') + " ", "7"}, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(quoted(row.text));
    answer_file in(row.text);
    answer_reader answers(in.get());
    for (const std::string& name : row.names) {
      EXPECT_EQ(read_name_answer(answers, "input file name", 100).name, name);
    }
    if (row.error == nullptr) {
      EXPECT_EQ(read_word(answers, 100), std::nullopt);
      continue;
    }
    try {
      read_name_answer(answers, "input file name", 100);
      ADD_FAILURE() << "accepted";
    } catch (const failure& f) {
      EXPECT_EQ(f.status(), exit_bad_answer);
      EXPECT_EQ(f.message(), row.error);
    }
  }
}

// A name with spaces given without quotes runs into the number after it:
// the message says where such a name goes, only where that is what happened.
TEST(ReadIntegerAnswer, SaysThatANameWithSpacesGoesInQuotes) {
  const struct {
    std::string text;
    const char* word;  // the number refused
    bool hint;
  } rows[] = {
      {"My Scans\\scan 1.raw", "Scans\\scan", true},
      {"my scans/scan 1.raw", "scans/scan", true},
      {"scan 1.raw", "1.raw", true},
      {"scan\t.raw", ".raw", true},
      {"in.raw abc", "abc", false},
      {"in.raw 1.5", "1.5", false},
      {"in.raw x", "x", false},
      {"in.raw\nscan.raw", "scan.raw", false},
      {"in.raw\r\nsub/x", "sub/x", false},
      {"\"in 1.raw\" scan.raw", "scan.raw", false},
      {"\"in.raw\" a/b", "a/b", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(quoted(row.text));
    answer_file in(row.text);
    answer_reader answers(in.get());
    const name_answer name = read_name_answer(answers, "input file name", 100);
    try {
      read_integer_answer(answers, "line length", 0, &name);
      ADD_FAILURE() << "accepted";
    } catch (const failure& f) {
      EXPECT_EQ(f.message(), "line length: " + quoted(row.word) +
                                 " is not a whole number from 0 to 2147483647" +
                                 (row.hint ? "; a name with spaces goes in double quotes" : ""));
    }
  }
}

// Windows PowerShell 5.1 writes > redirections as UTF-16 with a byte order
// mark; both byte orders are read as the text they hold.
TEST(ReadWord, ReadsUtf16WithAByteOrderMark) {
  const std::u16string text = u"\"my scans\\\u753b 1.raw\" 64\r\nout-\U0001F600.raw 0 255\r\n";
  const std::string utf8 =
      "\"my scans\\\xE7\x94\xBB 1.raw\" 64\r\nout-\xF0\x9F\x98\x80.raw 0 255\r\n";
  for (const bool little_endian : {true, false}) {
    SCOPED_TRACE(little_endian ? "little-endian" : "big-endian");
    std::string bytes = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
      const char low = static_cast<char>(unit & 0xFF);
      const char high = static_cast<char>(unit >> 8);
      bytes += little_endian ? std::string{low, high} : std::string{high, low};
    }
    answer_file in(bytes + "image");
    answer_reader answers(in.get());
    std::string served;
    for (std::size_t i = 0; i < utf8.size(); ++i)
      served.push_back(static_cast<char>(answers.next_byte()));
    EXPECT_EQ(served, utf8);
    // Nothing after the last character is read.
    EXPECT_EQ(in.rest(), "image");
  }
  answer_file in(
      std::string("\xFF\xFE\"\0a\0 \0b\0\"\0 \0"
                  "4\0",
                  16));
  answer_reader answers(in.get());
  EXPECT_EQ(read_name_answer(answers, "input file name", 100).name, "a b");
  EXPECT_EQ(read_integer_answer(answers, "line length", 0), 4);
}

// A byte order mark of UTF-16 is one only whole and at the start; UTF-16
// that breaks off is refused, not read as other names.
TEST(ReadWord, RefusesBrokenUtf16) {
  const struct {
    std::string text;
    const char* first_word;  // or nullptr: refused with `error`
    const char* error;
  } rows[] = {
      {"\xFFin.raw", "\xFFin.raw", nullptr},
      {"\xFE", "\xFE", nullptr},
      {"\xFF\xFFin", "\xFF\xFFin", nullptr},
      {" \xFF\xFEin", "\xFF\xFEin", nullptr},
      {std::string("\xFF\xFEi\0n", 5), nullptr, "end in half a character"},
      {std::string("\xFF\xFEi\0\x00\xDC", 6), nullptr, "hold half a surrogate pair"},
      {std::string("\xFE\xFF\xD8\x3Di", 5), nullptr, "end in half a character"},
      {std::string("\xFE\xFF\xD8\x3D\x00i", 6), nullptr, "hold half a surrogate pair"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(quoted(row.text));
    answer_file in(row.text);
    answer_reader answers(in.get());
    if (row.first_word != nullptr) {
      EXPECT_EQ(read_word(answers, 100), std::string(row.first_word));
      continue;
    }
    try {
      read_word(answers, 100);
      ADD_FAILURE() << "accepted";
    } catch (const failure& f) {
      EXPECT_EQ(f.status(), exit_bad_answer);
      EXPECT_EQ(f.message(), std::string("standard input: the answers are UTF-16 (they start with "
                                         "its byte order mark) but ") +
                                 row.error);
    }
  }
}

struct answer_case {
  const char* name;
  std::string text;
  std::int32_t minimum;
  const char* error;  // nullptr: the answer is accepted
};

void PrintTo(const answer_case& c, std::ostream* os) { *os << quoted(c.text); }

class ReadIntegerAnswerTest : public testing::TestWithParam<answer_case> {};

TEST_P(ReadIntegerAnswerTest, ReportsTheAnswerConcerned) {
  const answer_case& c = GetParam();
  answer_file in(c.text);
  answer_reader answers(in.get());
  if (c.error == nullptr) {
    EXPECT_NO_THROW(read_integer_answer(answers, "line length", c.minimum));
    return;
  }
  try {
    read_integer_answer(answers, "line length", c.minimum);
    FAIL() << "accepted " << c.text;
  } catch (const failure& f) {
    EXPECT_EQ(f.status(), exit_bad_answer);
    EXPECT_EQ(f.message(), c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReadIntegerAnswerTest,
    testing::Values(
        answer_case{"plain", " 42\n", 0, nullptr}, answer_case{"zero", "0", 0, nullptr},
        answer_case{"negative", "-5", INT32_MIN, nullptr},
        answer_case{"longest", std::string(31, '0') + "7", 0, nullptr},
        answer_case{"ended", "", 0, "line length: no answer (standard input ended)"},
        answer_case{"only_blanks", " \n\t", 0, "line length: no answer (standard input ended)"},
        answer_case{"below_minimum", "-1", 0, "line length: '-1' is below 0"},
        answer_case{"not_a_number", "abc", 0,
                    "line length: 'abc' is not a whole number from 0 to 2147483647"},
        answer_case{"too_large", "2147483648", 0,
                    "line length: '2147483648' is not a whole number from 0 to 2147483647"},
        answer_case{"too_long", std::string(32, '0') + "7", 0,
                    "line length: '0000000000000000'... is longer than 32 bytes"},
        answer_case{"endless_nul", std::string(100, '\0'), 0,
                    "line length: $'\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000\\000"
                    "\\000\\000\\000\\000\\000'... is longer than 32 bytes"},
        answer_case{"nul", std::string("4\0", 2) + "2", 0,
                    "line length: '4'$'\\000''2' holds a NUL byte"}),
    [](const testing::TestParamInfo<answer_case>& row) { return std::string(row.param.name); });

// The dialogue's prompts, in order, and the answers they store.
TEST(Dialogue, AsksForTheFilesThenTheBounds) {
  answer_file in("in.raw\n 640 out.raw -7 300\n");
  answer_reader answers(in.get());
  std::FILE* console = std::tmpfile();
  ASSERT_NE(console, nullptr);
  const run_settings settings = ask_files(answers, console);
  EXPECT_EQ(settings.input_name, "in.raw");
  EXPECT_EQ(settings.line_length, 640);
  EXPECT_EQ(settings.output_name, "out.raw");
  EXPECT_EQ(console_text(console),
            " Input file name:  Input file line length, pixels:  Output file name: ");
  std::FILE* console2 = std::tmpfile();
  ASSERT_NE(console2, nullptr);
  const stretch_bounds bounds = ask_bounds(answers, console2);
  EXPECT_EQ(bounds.low, -7);
  EXPECT_EQ(bounds.high, 300);
  EXPECT_EQ(console_text(console2), " Enter the low and high histogram values: ");
  (void)std::fclose(console);
  (void)std::fclose(console2);
}

// Whatever follows the last answer is left unread, from a file (and from a
// pipe, dialogue_posix_test.cc): an image sent on the same stream starts
// right after the byte that ends the last answer.
TEST(Dialogue, LeavesWhatFollowsTheAnswersUnread) {
  const std::string answers_text = "/dev/stdin 4 out.raw 10 20\n";
  const std::string image("\n\x01\xFE\x80 \t\r\n", 8);
  answer_file in(answers_text + image);
  answer_reader answers(in.get());
  std::FILE* console = std::tmpfile();
  (void)ask_files(answers, console);
  (void)ask_bounds(answers, console);
  (void)std::fclose(console);
  EXPECT_EQ(in.rest(), image);
}

}  // namespace
}  // namespace rawstretch
