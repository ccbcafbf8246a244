// SPDX-License-Identifier: MIT
// Base64 (RFC 4648, the standard alphabet, padded with '='), as the kitty
// and iTerm2 image escapes carry their payloads.
#ifndef RAWSTRETCH_GRAPHICS_BASE64_H
#define RAWSTRETCH_GRAPHICS_BASE64_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace rawstretch {

// The length of the base64 text of `size` bytes.
constexpr std::size_t base64_length(std::size_t size) { return (size + 2) / 3 * 4; }

// Appends the base64 text of the bytes to `out`.
void append_base64(std::string& out, const std::uint8_t* data, std::size_t size);

}  // namespace rawstretch

#endif
