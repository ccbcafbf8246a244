// SPDX-License-Identifier: MIT
// Whole numbers as the tools accept them, in answers and arguments alike.
#ifndef RAWSTRETCH_NUMBERS_H
#define RAWSTRETCH_NUMBERS_H

#include <cstdint>
#include <optional>
#include <string>

namespace rawstretch {

// Parses a whole word as a decimal integer with an optional sign. Returns
// nothing if the word holds anything else or the value does not fit 32 bits.
std::optional<std::int32_t> parse_int32(const std::string& word);

}  // namespace rawstretch

#endif
