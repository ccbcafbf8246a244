// SPDX-License-Identifier: MIT
// The portable kernel: the reference for the others, and their tail.
#ifndef RAWSTRETCH_MAP_SCALAR_H
#define RAWSTRETCH_MAP_SCALAR_H

#include <cstddef>
#include <cstdint>

#include "stretch_table.h"

namespace rawstretch {

// Same contract as map_line.
void map_scalar(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                const stretch_table& table);

}  // namespace rawstretch

#endif
