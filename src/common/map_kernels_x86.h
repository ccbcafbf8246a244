// SPDX-License-Identifier: MIT
// x86 vector kernels, enabled per function so that the program starts on any
// x86 processor; call one only once running_x86_features() allows it.
#ifndef RAWSTRETCH_MAP_KERNELS_X86_H
#define RAWSTRETCH_MAP_KERNELS_X86_H

#include <cstddef>
#include <cstdint>

#include "stretch_table.h"
#include "x86_features.h"

#if RAWSTRETCH_X86
namespace rawstretch {

// Same contract as map_line; need x86_features::avx2 and ::avx512vbmi.
void map_avx2(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
              const stretch_table& table);
void map_avx512vbmi(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                    const stretch_table& table);

}  // namespace rawstretch
#endif

#endif
