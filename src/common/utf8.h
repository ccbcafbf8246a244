// SPDX-License-Identifier: MIT
// Recognising UTF-8, for names that must show and open the same everywhere.
#ifndef RAWSTRETCH_UTF8_H
#define RAWSTRETCH_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace rawstretch {

// Length of the well-formed UTF-8 sequence at s[i], its character in `code`;
// 0 for a stray, cut or overlong sequence, a surrogate or beyond U+10FFFF.
std::size_t utf8_sequence(const std::string& s, std::size_t i, std::uint32_t& code);

// True if the whole of `s` is well-formed UTF-8.
bool is_utf8(const std::string& s);

}  // namespace rawstretch

#endif
