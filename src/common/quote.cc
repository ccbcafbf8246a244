// SPDX-License-Identifier: MIT
#include "quote.h"

#include <cstdint>
#include <cstring>

#include "utf8.h"

namespace rawstretch {

namespace {

// Characters that are invisible or change how the text around them reads,
// letting one name pass for another: bidirectional controls, separators,
// format and default-ignorable characters, spaces other than U+0020, the
// blank braille pattern, and the noncharacters.
bool changes_how_text_reads(std::uint32_t code) {
  static const std::uint32_t ranges[][2] = {
      {0x00A0, 0x00A0},   {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},
      {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
      {0x08E2, 0x08E2},   {0x115F, 0x1160},   {0x1680, 0x1680},   {0x17B4, 0x17B5},
      {0x180B, 0x180F},   {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x206F},
      {0x2800, 0x2800},   {0x3000, 0x3000},   {0x3164, 0x3164},   {0xFDD0, 0xFDEF},
      {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},
      {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
      {0x16FE4, 0x16FE4}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
  };
  // The last two code points of every plane are noncharacters.
  if ((code & 0xFFFE) == 0xFFFE) return true;
  for (const auto& range : ranges) {
    if (code >= range[0] && code <= range[1]) return true;
  }
  return false;
}

// Length of the UTF-8 sequence of a printable non-ASCII character at `i`, or
// 0 (C1 controls act on some terminals).
std::size_t printable_utf8_length(const std::string& s, std::size_t i) {
  std::uint32_t code = 0;
  const std::size_t length = utf8_sequence(s, i, code);
  return length > 1 && code > 0x9F && !changes_how_text_reads(code) ? length : 0;
}

bool is_printable_ascii(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// How a byte that may not appear as it is shows inside $'...'.
std::string escaped(unsigned char c) {
  static const char controls[] = "\a\b\t\n\v\f\r";
  static const char letters[] = "abtnvfr";
  if (const char* at = c != 0 ? std::strchr(controls, c) : nullptr) {
    return {'\\', letters[at - controls]};
  }
  const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)),
                        static_cast<char>('0' + ((c >> 3) & 7)), static_cast<char>('0' + (c & 7)),
                        '\0'};
  return octal;
}

}  // namespace

std::string quoted(const std::string& name) {
  std::string out;
  bool in_quotes = false;   // inside '...'
  bool in_escapes = false;  // inside $'...'
  const auto switch_to = [&](bool quotes, bool escapes) {
    if (in_quotes && !quotes) out += '\'';
    if (in_escapes && !escapes) out += '\'';
    if (quotes && !in_quotes) out += '\'';
    if (escapes && !in_escapes) out += "$'";
    in_quotes = quotes;
    in_escapes = escapes;
  };
  for (std::size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == '\'') {
      switch_to(false, false);
      out += "\\'";
      ++i;
    } else if (is_printable_ascii(c)) {
      switch_to(true, false);
      out += name[i++];
    } else if (const std::size_t length = printable_utf8_length(name, i)) {
      switch_to(true, false);
      out.append(name, i, length);
      i += length;
    } else {
      switch_to(false, true);
      out += escaped(c);
      ++i;
    }
  }
  switch_to(false, false);
  return out.empty() ? "''" : out;
}

std::string quoted_if_needed(const std::string& name) {
  static const char safe[] = "%+,-./:=@_";
  bool plain = !name.empty();
  for (std::size_t i = 0; plain && i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (c != 0 && std::strchr(safe, c) != nullptr)) {
      ++i;
    } else if (const std::size_t length = printable_utf8_length(name, i)) {
      i += length;
    } else {
      plain = false;
    }
  }
  return plain ? name : quoted(name);
}

}  // namespace rawstretch
