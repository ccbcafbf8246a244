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
      // Spaces other than U+0020 and the blank braille pattern read as a
      // plain space ("a b" would pass for a name with one); noncharacters
      // show as nothing or as a box.
      {"a\xc2\xa0\xe1\x9a\x80\xe2\x80\x80\xe2\x80\x8a\xe2\x80\xaf\xe2\x81\x9f\xe3\x80\x80\xe2\xa0"
       "\x80"
       "b",
       "'a'$'"
       "\\302\\240\\341\\232\\200\\342\\200\\200\\342\\200\\212\\342\\200\\257\\342\\201\\237\\343"
       "\\200\\200\\342\\240\\200''b'",
       "'a'$'"
       "\\302\\240\\341\\232\\200\\342\\200\\200\\342\\200\\212\\342\\200\\257\\342\\201\\237\\343"
       "\\200\\200\\342\\240\\200''b'"},
      {"\xef\xb7\x90\xef\xbf\xbe\xf0\x9f\xbf\xbf\xf4\x8f\xbf\xbe",
       "$'\\357\\267\\220\\357\\277\\276\\360\\237\\277\\277\\364\\217\\277\\276'",
       "$'\\357\\267\\220\\357\\277\\276\\360\\237\\277\\277\\364\\217\\277\\276'"},
      // Neighbours of those ranges stay as they are.
      {"\xe2\x80\x90\xe2\x80\xb0\xe2\xa0\x81\xef\xbf\xbd",
       "'\xe2\x80\x90\xe2\x80\xb0\xe2\xa0\x81\xef\xbf\xbd'",
       "\xe2\x80\x90\xe2\x80\xb0\xe2\xa0\x81\xef\xbf\xbd"},
      {"~x", "'~x'", "'~x'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.quoted);
    EXPECT_EQ(quoted(row.name), row.quoted);
    EXPECT_EQ(quoted_if_needed(row.name), row.shown);
  }
}

}  // namespace
}  // namespace rawstretch
