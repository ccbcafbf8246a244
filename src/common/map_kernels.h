// SPDX-License-Identifier: MIT
// Interchangeable implementations of the per-byte table lookup. They all give
// the scalar result exactly; the vector ones exist only for speed and are
// picked once per process by what the processor supports.
#ifndef RAWSTRETCH_MAP_KERNELS_H
#define RAWSTRETCH_MAP_KERNELS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "level_mapping.h"

namespace rawstretch {

// Sets out[j] = table.out[in[j]] for j in 0..count-1. out may be the same
// buffer as in; other overlaps are not allowed. A count of 0 does nothing.
using map_kernel_fn = void (*)(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                               const stretch_table& table);

struct map_kernel {
  const char* name;  // short, stable, lower case: "scalar", "avx2", ...
  map_kernel_fn run;
};

// Every kernel built into this program that the running processor supports,
// the scalar one first and the fastest last.
std::vector<map_kernel> available_kernels();

// The fastest available kernel, chosen on first use.
const map_kernel& selected_kernel();

}  // namespace rawstretch

#endif
