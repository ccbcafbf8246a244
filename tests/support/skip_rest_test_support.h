// SPDX-License-Identifier: MIT
// Tests' own reading: an image read as rawhist reads it, then what lies past
// the line cap counted.
#ifndef RAWSTRETCH_SKIP_REST_TEST_SUPPORT_H
#define RAWSTRETCH_SKIP_REST_TEST_SUPPORT_H

#include <cstdint>

#include "line_reader.h"
#include "raw_files.h"

namespace rawstretch {

struct rest_count {
  bool end_known;
  std::uint64_t ignored;
};

// Reads every line `in` gives, then skips the rest past the cap.
inline rest_count read_then_skip(input_source& in, std::int32_t line_length) {
  line_reader reader(in, line_length, line_reader::mode::as_read);
  while (reader.next().size > 0) {
  }
  const bool known = reader.skip_rest();
  return {known, reader.ignored_bytes()};
}

}  // namespace rawstretch

#endif
