// SPDX-License-Identifier: MIT
// x86-64 vector kernels. Compiled for the baseline instruction set, with the
// vector code enabled per function, so the program still runs on any x86-64
// processor; callers must check cpu_has_* before calling a kernel.
#ifndef RAWSTRETCH_MAP_KERNELS_X86_H
#define RAWSTRETCH_MAP_KERNELS_X86_H

#include <cstddef>
#include <cstdint>

#include "level_mapping.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define RAWSTRETCH_HAVE_X86_KERNELS 1
#else
#define RAWSTRETCH_HAVE_X86_KERNELS 0
#endif

#if RAWSTRETCH_HAVE_X86_KERNELS
namespace rawstretch {

bool cpu_has_avx2();
bool cpu_has_avx512vbmi();

void map_avx2(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
              const stretch_table& table);
void map_avx512vbmi(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                    const stretch_table& table);

}  // namespace rawstretch
#endif

#endif
