// SPDX-License-Identifier: MIT
#include "base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_test_support.h"

namespace rawstretch {
namespace {

// Checks append_base64 in two ways: against fixed texts, together with base64_length, and by
// decoding longer data back with the test support's decoder.
TEST(Base64, TheStandardsVectors) {
  const struct {
    std::string data;
    std::string text;
  } rows[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe\xfd", "//79"},  // the last two letters of the alphabet
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.data);
    // The "x" already there must survive, which shows that the text is appended.
    std::string out = "x";
    append_base64(out, reinterpret_cast<const std::uint8_t*>(r.data.data()), r.data.size());
    EXPECT_EQ(out, "x" + r.text);
    EXPECT_EQ(base64_length(r.data.size()), r.text.size());
  }
}

TEST(Base64, EveryByteValueAtEveryPositionDecodesBack) {
  std::vector<std::uint8_t> data;
  for (int round = 0; round < 3; ++round) {
    for (int b = 0; b < 256; ++b) data.push_back(static_cast<std::uint8_t>(b + round));
  }
  // 768 bytes are a multiple of three, so the three sizes leave rests of 0, 2 and 1 bytes and take
  // each ending: no padding, "=" and "==".
  for (const std::size_t size : {data.size(), data.size() - 1, data.size() - 2}) {
    std::string out;
    append_base64(out, data.data(), size);
    EXPECT_EQ(
        test::decode_base64(out),
        std::vector<std::uint8_t>(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size)));
  }
}

}  // namespace
}  // namespace rawstretch
