// SPDX-License-Identifier: MIT
#include "quote.h"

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
      // A right-to-left override would show "scan.raw" reversed after it;
      // separators and zero-width characters hide or break a name.
      {"x\xe2\x80\xaewar.nacs", "'x'$'\\342\\200\\256''war.nacs'",
       "'x'$'\\342\\200\\256''war.nacs'"},
      {"a\xe2\x80\xa8"
       "b\xe2\x80\xa9",
       "'a'$'\\342\\200\\250''b'$'\\342\\200\\251'", "'a'$'\\342\\200\\250''b'$'\\342\\200\\251'"},
      {"\xe2\x81\xa6\xe2\x80\x8b\xef\xbb\xbf\xc2\xad",
       "$'\\342\\201\\246\\342\\200\\213\\357\\273\\277\\302\\255'",
       "$'\\342\\201\\246\\342\\200\\213\\357\\273\\277\\302\\255'"},
      // Tag characters, variation selectors and fillers show as nothing.
      {"scan\xf3\xa0\x81\x81.raw", "'scan'$'\\363\\240\\201\\201''.raw'",
       "'scan'$'\\363\\240\\201\\201''.raw'"},
      {"a\xef\xb8\x8f\xe3\x85\xa4", "'a'$'\\357\\270\\217\\343\\205\\244'",
       "'a'$'\\357\\270\\217\\343\\205\\244'"},
      // Neighbours of those ranges stay as they are.
      {"\xe2\x80\x90\xe2\x80\xaf", "'\xe2\x80\x90\xe2\x80\xaf'", "\xe2\x80\x90\xe2\x80\xaf"},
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
