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

// Same contract as map_line.
using map_kernel_fn = void (*)(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                               const stretch_table& table);

struct map_kernel {
  const char* name;
  map_kernel_fn run;
};

// The portable kernel, available everywhere.
void map_scalar(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                const stretch_table& table);

// Every kernel built into this program that the running processor supports,
// the scalar one first and the fastest last.
std::vector<map_kernel> available_kernels();

// The fastest available kernel, chosen on first use.
const map_kernel& selected_kernel();

}  // namespace rawstretch

#endif
