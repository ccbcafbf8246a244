// SPDX-License-Identifier: MIT
// Interchangeable kernels of the per-byte lookup, all giving the scalar
// result; the fastest the processor supports is picked once.
#ifndef RAWSTRETCH_MAP_KERNELS_H
#define RAWSTRETCH_MAP_KERNELS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "stretch_table.h"

namespace rawstretch {

// out[j] = table.out[in[j]] for j < count; in and out may be one buffer, no
// other overlap.
using map_kernel_fn = void (*)(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                               const stretch_table& table);

struct map_kernel {
  const char* name;  // short, stable, lower case: "scalar", "avx2", ...
  map_kernel_fn run;
};

// The kernels built in that this processor supports, scalar first, fastest last.
std::vector<map_kernel> available_kernels();

// The fastest available kernel, chosen on first use.
const map_kernel& selected_kernel();

}  // namespace rawstretch

#endif
