// SPDX-License-Identifier: MIT
#include "map_kernels.h"

#include "map_kernels_neon.h"
#include "map_kernels_x86.h"

namespace rawstretch {

void map_scalar(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                const stretch_table& table) {
  const std::uint8_t* t = table.out;
  std::size_t j = 0;
  // Four independent lookups per step keep several loads in flight.
  for (; j + 4 <= count; j += 4) {
    const std::uint8_t a = t[in[j]];
    const std::uint8_t b = t[in[j + 1]];
    const std::uint8_t c = t[in[j + 2]];
    const std::uint8_t d = t[in[j + 3]];
    out[j] = a;
    out[j + 1] = b;
    out[j + 2] = c;
    out[j + 3] = d;
  }
  for (; j < count; ++j) out[j] = t[in[j]];
}

std::vector<map_kernel> available_kernels() {
  std::vector<map_kernel> kernels{{"scalar", map_scalar}};
#if RAWSTRETCH_X86
  const x86_features& cpu = running_x86_features();
  if (cpu.avx2) kernels.push_back({"avx2", map_avx2});
  if (cpu.avx512vbmi) kernels.push_back({"avx512vbmi", map_avx512vbmi});
#endif
#if RAWSTRETCH_NEON
  kernels.push_back({"neon", map_neon});
#endif
  return kernels;
}

const map_kernel& selected_kernel() {
  static const map_kernel chosen = available_kernels().back();
  return chosen;
}

}  // namespace rawstretch
