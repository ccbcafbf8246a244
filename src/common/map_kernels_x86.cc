// SPDX-License-Identifier: MIT
#include "map_kernels_x86.h"

#if RAWSTRETCH_X86

#include <immintrin.h>

#include "map_scalar.h"

namespace rawstretch {

#define RAWSTRETCH_AVX2 __attribute__((target("avx2")))
// Inlined into map_avx2, so that vector code stays in the named kernels
// (tools/check-vector-code.sh).
#define RAWSTRETCH_AVX2_PART inline __attribute__((always_inline, target("avx2")))

namespace {

// vpshufb looks up 16 entries by the low nibble, yielding 0 where bit 7 is
// set. With a = v & 31 and b = a - 16, row 2i looked up by a XOR (row 2i+1
// XOR row 2i) looked up by b gives the row bit 4 names (b is negative when it
// is clear). Blends on bits 5, 6 and 7, each shifted to bit 7, pick the pair.
RAWSTRETCH_AVX2_PART void lookup_avx2(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                                      const stretch_table& table) {
  __m256i even[8];
  __m256i odd[8];
  for (std::size_t i = 0; i < 8; ++i) {
    const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.out + 32 * i));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.out + 32 * i + 16));
    even[i] = _mm256_broadcastsi128_si256(e);
    odd[i] = _mm256_broadcastsi128_si256(_mm_xor_si128(o, e));
  }
  const __m256i low5 = _mm256_set1_epi8(0x1F);
  const __m256i sixteen = _mm256_set1_epi8(16);
  std::size_t j = 0;
  for (; j + 32 <= count; j += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j));
    const __m256i a = _mm256_and_si256(v, low5);
    const __m256i b = _mm256_sub_epi8(a, sixteen);
    const __m256i bit5 = _mm256_slli_epi16(v, 2);
    const __m256i bit6 = _mm256_add_epi8(v, v);
    __m256i pair[8];
    for (std::size_t i = 0; i < 8; ++i) {
      pair[i] = _mm256_xor_si256(_mm256_shuffle_epi8(even[i], a), _mm256_shuffle_epi8(odd[i], b));
    }
    __m256i quad[4];
    for (std::size_t i = 0; i < 4; ++i)
      quad[i] = _mm256_blendv_epi8(pair[2 * i], pair[2 * i + 1], bit5);
    const __m256i low = _mm256_blendv_epi8(quad[0], quad[1], bit6);
    const __m256i high = _mm256_blendv_epi8(quad[2], quad[3], bit6);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_blendv_epi8(low, high, v));
  }
  map_scalar(in + j, out + j, count - j, table);
}

// The linear form (see stretch_table.h) in 32-bit lanes, a quarter of each
// 128-bit half at a time: the bytes widened by vpshufb and narrowed again
// by saturating packs, which keep the order within each half. About twice
// as fast as the sixteen lookups on Zen 3, where vpshufb and the blends
// share two ports.
RAWSTRETCH_AVX2_PART void linear_avx2(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                                      const stretch_table& table) {
  const linear_form& form = table.linear;
  const __m256i slope = _mm256_set1_epi32(form.slope);
  const __m256i offset = _mm256_set1_epi32(form.offset);
  const __m128i shift = _mm_cvtsi32_si128(form.shift);
  const __m256i low = _mm256_set1_epi8(static_cast<char>(form.low));
  const __m256i high = _mm256_set1_epi8(static_cast<char>(form.high));
  // Quarter q: byte 4q + i of each half into the low byte of lane i.
  __m256i widen[4];
  for (int q = 0; q < 4; ++q) {
    const char z = static_cast<char>(0x80);
    const auto b = [q](int i) { return static_cast<char>(4 * q + i); };
    widen[q] = _mm256_setr_epi8(b(0), z, z, z, b(1), z, z, z, b(2), z, z, z, b(3), z, z, z, b(0), z,
                                z, z, b(1), z, z, z, b(2), z, z, z, b(3), z, z, z);
  }
  std::size_t j = 0;
  for (; j + 32 <= count; j += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + j));
    __m256i level[4];
    for (int q = 0; q < 4; ++q) {
      const __m256i sum =
          _mm256_add_epi32(_mm256_mullo_epi32(_mm256_shuffle_epi8(v, widen[q]), slope), offset);
      level[q] = _mm256_sra_epi32(sum, shift);
    }
    const __m256i bytes = _mm256_packus_epi16(_mm256_packs_epi32(level[0], level[1]),
                                              _mm256_packs_epi32(level[2], level[3]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j),
                        _mm256_min_epu8(_mm256_max_epu8(bytes, low), high));
  }
  map_scalar(in + j, out + j, count - j, table);
}

}  // namespace

RAWSTRETCH_AVX2 void map_avx2(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                              const stretch_table& table) {
  if (table.linear.exact) {
    linear_avx2(in, out, count, table);
  } else {
    lookup_avx2(in, out, count, table);
  }
}

#define RAWSTRETCH_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// vpermi2b looks up 128 entries by the low 7 bits of each byte; two of them
// cover the table and bit 7 picks between them.
RAWSTRETCH_VBMI static inline __m512i lookup64(__m512i t0, __m512i t1, __m512i t2, __m512i t3,
                                               __m512i v) {
  const __m512i low = _mm512_permutex2var_epi8(t0, v, t1);
  const __m512i high = _mm512_permutex2var_epi8(t2, v, t3);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

RAWSTRETCH_VBMI void map_avx512vbmi(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                                    const stretch_table& table) {
  const __m512i t0 = _mm512_loadu_si512(table.out);
  const __m512i t1 = _mm512_loadu_si512(table.out + 64);
  const __m512i t2 = _mm512_loadu_si512(table.out + 128);
  const __m512i t3 = _mm512_loadu_si512(table.out + 192);
  std::size_t j = 0;
  for (; j + 128 <= count; j += 128) {
    const __m512i a = _mm512_loadu_si512(in + j);
    const __m512i b = _mm512_loadu_si512(in + j + 64);
    _mm512_storeu_si512(out + j, lookup64(t0, t1, t2, t3, a));
    _mm512_storeu_si512(out + j + 64, lookup64(t0, t1, t2, t3, b));
  }
  for (; j < count; j += 64) {
    const std::size_t n = count - j < 64 ? count - j : 64;
    const __mmask64 m = n == 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
    const __m512i v = _mm512_maskz_loadu_epi8(m, in + j);
    _mm512_mask_storeu_epi8(out + j, m, lookup64(t0, t1, t2, t3, v));
  }
}

}  // namespace rawstretch

#endif
