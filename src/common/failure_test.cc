// SPDX-License-Identifier: MIT
#include "failure.h"

#include <gtest/gtest.h>

#include <string>

namespace rawstretch {
namespace {

TEST(QuotedTest, NamesComeOutAsAShellWouldTakeThemBack) {
  const struct {
    std::string name;
    std::string quoted;
    std::string shown;
  } rows[] = {
      {"in.raw", "'in.raw'", "in.raw"},
      {"", "''", "''"},
      {"a b", "'a b'", "'a b'"},
      {"it's", "'it'\\''s'", "'it'\\''s'"},
      {"'", "\\'", "\\'"},
      {"a\nb", "'a'$'\\n''b'", "'a'$'\\n''b'"},
      {std::string("s.raw\0zz", 8), "'s.raw'$'\\000''zz'", "'s.raw'$'\\000''zz'"},
      {"\x1b[31mred", "$'\\033''[31mred'", "$'\\033''[31mred'"},
      {"\t\x7f", "$'\\t\\177'", "$'\\t\\177'"},
      // Printable UTF-8 stays as it is; stray bytes, overlong forms, surrogates
      // and C1 controls (U+009B is a one-byte CSI on some terminals) do not.
      {"bild-\xc3\xbc.raw", "'bild-\xc3\xbc.raw'", "bild-\xc3\xbc.raw"},
      {"\xd0\xba\xe5\x9b\xbe\xf0\x9f\x98\x80", "'\xd0\xba\xe5\x9b\xbe\xf0\x9f\x98\x80'",
       "\xd0\xba\xe5\x9b\xbe\xf0\x9f\x98\x80"},
      {"x\xfcy", "'x'$'\\374''y'", "'x'$'\\374''y'"},
      {"\xc0\xaf", "$'\\300\\257'", "$'\\300\\257'"},
      {"\xed\xa0\x80", "$'\\355\\240\\200'", "$'\\355\\240\\200'"},
      {"\xc2\x9b"
       "2J",
       "$'\\302\\233''2J'", "$'\\302\\233''2J'"},
      {"\xe5\x9b", "$'\\345\\233'", "$'\\345\\233'"},
      {"a%+,-./:=@_9", "'a%+,-./:=@_9'", "a%+,-./:=@_9"},
      {"~x", "'~x'", "'~x'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.quoted);
    EXPECT_EQ(quoted(row.name), row.quoted);
    EXPECT_EQ(shown(row.name), row.shown);
  }
}

}  // namespace
}  // namespace rawstretch
