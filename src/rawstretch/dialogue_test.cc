// SPDX-License-Identifier: MIT
#include "dialogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "failure.h"

namespace rawstretch {
namespace {

// A stream holding `text`, as standard input would when redirected.
class answer_stream {
 public:
  explicit answer_stream(const std::string& text) : file_(std::tmpfile()) {
    if (file_ == nullptr || std::fputs(text.c_str(), file_) == EOF) {
      throw std::runtime_error("cannot write a temporary file");
    }
    std::rewind(file_);
  }
  ~answer_stream() { (void)std::fclose(file_); }
  answer_stream(const answer_stream&) = delete;
  answer_stream& operator=(const answer_stream&) = delete;
  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_;
};

TEST(ReadWord, SplitsOnAnyWhiteSpaceAndKeepsOtherCharacters) {
  answer_stream in("  first\tsecond\r\n\n third'$(x)\"  \v\fnaïve");
  EXPECT_EQ(read_word(in.get()), "first");
  EXPECT_EQ(read_word(in.get()), "second");
  EXPECT_EQ(read_word(in.get()), "third'$(x)\"");
  EXPECT_EQ(read_word(in.get()), "naïve");
  EXPECT_EQ(read_word(in.get()), std::nullopt);
}

TEST(ReadWord, HasNoLengthLimit) {
  const std::string long_name(5000, 'n');
  answer_stream in(long_name + "\n");
  EXPECT_EQ(read_word(in.get()), long_name);
}

struct answer_case {
  const char* text;
  std::int32_t minimum;
  const char* error;  // nullptr: the answer is accepted
};

void PrintTo(const answer_case& c, std::ostream* os) { *os << "'" << c.text << "'"; }

class ReadIntegerAnswerTest : public testing::TestWithParam<answer_case> {};

TEST_P(ReadIntegerAnswerTest, ReportsTheAnswerConcerned) {
  const answer_case& c = GetParam();
  answer_stream in(c.text);
  if (c.error == nullptr) {
    EXPECT_NO_THROW(read_integer_answer(in.get(), "line length", c.minimum));
    return;
  }
  try {
    read_integer_answer(in.get(), "line length", c.minimum);
    FAIL() << "accepted " << c.text;
  } catch (const failure& f) {
    EXPECT_EQ(f.status(), exit_bad_answer);
    EXPECT_EQ(f.message(), c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReadIntegerAnswerTest,
    testing::Values(
        answer_case{" 42\n", 0, nullptr}, answer_case{"0", 0, nullptr},
        answer_case{"-5", INT32_MIN, nullptr},
        answer_case{"", 0, "line length: no answer (standard input ended)"},
        answer_case{" \n\t", 0, "line length: no answer (standard input ended)"},
        answer_case{"-1", 0, "line length: '-1' is below 0"},
        answer_case{"abc", 0, "line length: 'abc' is not a whole number from 0 to 2147483647"},
        answer_case{"2147483648", 0,
                    "line length: '2147483648' is not a whole number from 0 to 2147483647"}));

}  // namespace
}  // namespace rawstretch
