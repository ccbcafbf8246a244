// SPDX-License-Identifier: MIT
#include "numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>

namespace rawstretch {
namespace {

// Runs parse_int32 over a table of words, each paired with its value or with nullopt where it must
// be refused.
struct int_case {
  const char* word;
  std::optional<std::int32_t> expected;
};

// gtest finds this by argument-dependent lookup; the quotes keep the empty word visible.
void PrintTo(const int_case& c, std::ostream* os) { *os << "'" << c.word << "'"; }

class ParseInt32Test : public testing::TestWithParam<int_case> {};

// Comparing optionals tells a refused word from one that parses as 0.
TEST_P(ParseInt32Test, AcceptsOnlyWhole32BitNumbers) {
  EXPECT_EQ(parse_int32(GetParam().word), GetParam().expected) << GetParam().word;
}

// Both limits parse and the next number beyond each does not; the twenty-digit word would overflow
// even 64 bits without the early exit.
INSTANTIATE_TEST_SUITE_P(
    Words, ParseInt32Test,
    testing::Values(int_case{"0", 0}, int_case{"255", 255}, int_case{"+7", 7},
                    int_case{"-100", -100}, int_case{"007", 7}, int_case{"2147483647", INT32_MAX},
                    int_case{"-2147483648", INT32_MIN}, int_case{"2147483648", std::nullopt},
                    int_case{"-2147483649", std::nullopt},
                    int_case{"99999999999999999999", std::nullopt}, int_case{"", std::nullopt},
                    int_case{"-", std::nullopt}, int_case{"+", std::nullopt},
                    int_case{"1.5", std::nullopt}, int_case{"12abc", std::nullopt},
                    int_case{"0x10", std::nullopt}, int_case{"--1", std::nullopt}));

}  // namespace
}  // namespace rawstretch
