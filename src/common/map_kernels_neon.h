// SPDX-License-Identifier: MIT
// The AArch64 NEON kernel; every AArch64 processor has NEON.
#ifndef RAWSTRETCH_MAP_KERNELS_NEON_H
#define RAWSTRETCH_MAP_KERNELS_NEON_H

#include <cstddef>
#include <cstdint>

#include "stretch_table.h"

#if defined(__aarch64__) && defined(__ARM_NEON)
#define RAWSTRETCH_NEON 1
namespace rawstretch {

// Same contract as map_line.
void map_neon(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
              const stretch_table& table);

}  // namespace rawstretch
#else
#define RAWSTRETCH_NEON 0
#endif

#endif
