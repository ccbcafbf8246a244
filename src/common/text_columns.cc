// SPDX-License-Identifier: MIT
#include "text_columns.h"

namespace rawstretch {

// Makes one pass over the bytes, counting a column at each byte that starts a character.
std::size_t columns_taken(const char* line, std::size_t size, std::size_t most, std::size_t* read) {
  std::size_t taken = 0;
  std::size_t i = 0;
  for (; i < size; ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == 0x1b && i + 1 < size && line[i + 1] == '[') {
      i += 2;
      while (i < size && (static_cast<unsigned char>(line[i]) < 0x40 ||
                          static_cast<unsigned char>(line[i]) > 0x7E)) {
        ++i;
      }
      continue;
    }
    if ((c & 0xC0) != 0x80) {
      // Tested only where a character starts, so continuation bytes of the last one counted still
      // reach `read`.
      if (taken == most) break;
      ++taken;
    }
  }
  if (read != nullptr) *read = i;
  return taken;
}

}  // namespace rawstretch
