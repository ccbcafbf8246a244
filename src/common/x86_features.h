// SPDX-License-Identifier: MIT
// The vector instruction sets an x86 processor has and its system saves the
// registers of (XCR0): only then are they usable.
#ifndef RAWSTRETCH_X86_FEATURES_H
#define RAWSTRETCH_X86_FEATURES_H

#include <cstdint>

namespace rawstretch {

// Missing leaves read as zero; xcr0 is zero unless leaf 1 reports OSXSAVE.
struct x86_cpuid_words {
  std::uint32_t max_leaf;   // CPUID.0:EAX
  std::uint32_t leaf1_ecx;  // CPUID.1:ECX
  std::uint32_t leaf7_ebx;  // CPUID.(7,0):EBX
  std::uint32_t leaf7_ecx;  // CPUID.(7,0):ECX
  std::uint64_t xcr0;       // XGETBV(0)
};

struct x86_features {
  bool avx2;        // AVX and AVX2, with the YMM state saved
  bool avx512vbmi;  // AVX-512 F, BW and VBMI, with the opmask and ZMM state saved
};

x86_features decode_x86_features(const x86_cpuid_words& words);

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define RAWSTRETCH_X86 1
// The running processor's features, read once with baseline instructions.
const x86_features& running_x86_features();
#else
#define RAWSTRETCH_X86 0
#endif

}  // namespace rawstretch

#endif
