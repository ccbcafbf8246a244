// SPDX-License-Identifier: MIT
// The portable lookup kernel: the reference every other kernel must match,
// and the one they finish their last few bytes with.
#ifndef RAWSTRETCH_MAP_SCALAR_H
#define RAWSTRETCH_MAP_SCALAR_H

#include <cstddef>
#include <cstdint>

#include "level_mapping.h"

namespace rawstretch {

// Sets out[j] = table.out[in[j]] for j in 0..count-1. out may be the same
// buffer as in; other overlaps are not allowed. A count of 0 does nothing.
void map_scalar(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                const stretch_table& table);

}  // namespace rawstretch

#endif
