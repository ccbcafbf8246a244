// SPDX-License-Identifier: MIT
#include "x86_features.h"

#if RAWSTRETCH_X86
#include <cpuid.h>
#endif

namespace rawstretch {

namespace {

constexpr std::uint32_t bit(int n) { return std::uint32_t{1} << n; }

constexpr std::uint32_t leaf1_osxsave = bit(27);
constexpr std::uint32_t leaf1_avx = bit(28);
constexpr std::uint32_t leaf7_ebx_avx2 = bit(5);
constexpr std::uint32_t leaf7_ebx_avx512f = bit(16);
constexpr std::uint32_t leaf7_ebx_avx512bw = bit(30);
constexpr std::uint32_t leaf7_ecx_avx512vbmi = bit(1);
// XCR0: SSE and AVX (YMM upper halves) state; then opmask, ZMM0-15 upper
// halves and ZMM16-31, all three needed for AVX-512 even in 32-bit code.
constexpr std::uint64_t xcr0_ymm = 0x6;
constexpr std::uint64_t xcr0_zmm = 0xE0;

bool all(std::uint32_t word, std::uint32_t bits) { return (word & bits) == bits; }

}  // namespace

x86_features decode_x86_features(const x86_cpuid_words& words) {
  x86_features f{};
  if (words.max_leaf < 1) return f;
  const bool os_saves_ymm =
      all(words.leaf1_ecx, leaf1_osxsave | leaf1_avx) && (words.xcr0 & xcr0_ymm) == xcr0_ymm;
  if (!os_saves_ymm || words.max_leaf < 7) return f;
  f.avx2 = all(words.leaf7_ebx, leaf7_ebx_avx2);
  const bool os_saves_zmm = (words.xcr0 & xcr0_zmm) == xcr0_zmm;
  f.avx512vbmi = os_saves_zmm && all(words.leaf7_ebx, leaf7_ebx_avx512f | leaf7_ebx_avx512bw) &&
                 all(words.leaf7_ecx, leaf7_ecx_avx512vbmi);
  return f;
}

#if RAWSTRETCH_X86

namespace {

x86_cpuid_words read_cpuid_words() {
  x86_cpuid_words w{};
  // __get_cpuid_max also checks, on 32-bit processors, that CPUID exists.
  // GCC's returns unsigned, clang's int.
  w.max_leaf = static_cast<std::uint32_t>(__get_cpuid_max(0, nullptr));
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  if (w.max_leaf >= 1 && __get_cpuid(1, &a, &b, &c, &d) != 0) w.leaf1_ecx = c;
  if (w.max_leaf >= 7 && __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0) {
    w.leaf7_ebx = b;
    w.leaf7_ecx = c;
  }
  // XGETBV faults unless the OS has enabled it, which OSXSAVE reports. Written
  // as an instruction rather than the intrinsic, which needs the XSAVE target.
  if ((w.leaf1_ecx & leaf1_osxsave) != 0) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    w.xcr0 = (std::uint64_t{high} << 32) | low;
  }
  return w;
}

}  // namespace

const x86_features& running_x86_features() {
  static const x86_features features = decode_x86_features(read_cpuid_words());
  return features;
}

#endif

}  // namespace rawstretch
