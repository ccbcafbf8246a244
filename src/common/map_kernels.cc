// SPDX-License-Identifier: MIT
#include "map_kernels.h"

#include "map_kernels_neon.h"
#include "map_kernels_x86.h"
#include "map_scalar.h"

namespace rawstretch {

// Lists the kernels that both the build and the running processor allow. selected_kernel takes the
// last one, so the order of the pushes decides which runs.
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
  // Initialised once, even if several threads make the first call together. The scalar entry keeps
  // back() valid.
  static const map_kernel chosen = available_kernels().back();
  return chosen;
}

}  // namespace rawstretch
