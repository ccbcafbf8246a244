// SPDX-License-Identifier: MIT
#include "x86_features.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace rawstretch {
namespace {

// CPUID and XCR0 bits as a processor and its OS report them.
constexpr std::uint32_t osxsave = 1u << 27;
constexpr std::uint32_t avx = 1u << 28;
constexpr std::uint32_t avx2 = 1u << 5;
constexpr std::uint32_t avx512f = 1u << 16;
constexpr std::uint32_t avx512bw = 1u << 30;
constexpr std::uint32_t vbmi = 1u << 1;
constexpr std::uint64_t ymm_saved = 0x7;   // x87, SSE, AVX state
constexpr std::uint64_t zmm_saved = 0xE7;  // and opmask, ZMM0-15 high, ZMM16-31
constexpr std::uint32_t all_leaf7_ebx = avx2 | avx512f | avx512bw;

struct features_case {
  const char* name;
  x86_cpuid_words words;
  bool avx2;
  bool avx512vbmi;
};

void PrintTo(const features_case& c, std::ostream* os) { *os << c.name; }

class X86FeaturesTest : public testing::TestWithParam<features_case> {};

TEST_P(X86FeaturesTest, UsesAVectorSetOnlyWhenTheCpuHasItAndTheOsSavesItsRegisters) {
  const features_case& c = GetParam();
  const x86_features f = decode_x86_features(c.words);
  EXPECT_EQ(f.avx2, c.avx2);
  EXPECT_EQ(f.avx512vbmi, c.avx512vbmi);
}

INSTANTIATE_TEST_SUITE_P(
    Cpus, X86FeaturesTest,
    testing::Values(
        features_case{
            "everything", {13, osxsave | avx, all_leaf7_ebx, vbmi, zmm_saved}, true, true},
        features_case{"avx2_only", {13, osxsave | avx, avx2, 0, ymm_saved}, true, false},
        // An OS that saves only the SSE registers (XCR0 = 3): a task switch
        // would lose the upper halves of the YMM registers.
        features_case{
            "os_without_ymm_state", {13, osxsave | avx, all_leaf7_ebx, vbmi, 0x3}, false, false},
        // An OS that saves YMM but not the AVX-512 state, or not all of it.
        features_case{"os_without_zmm_state",
                      {13, osxsave | avx, all_leaf7_ebx, vbmi, ymm_saved},
                      true,
                      false},
        features_case{"os_without_zmm16_31_state",
                      {13, osxsave | avx, all_leaf7_ebx, vbmi, 0x67},
                      true,
                      false},
        // XGETBV not enabled by the OS: nothing that needs it, whatever the
        // other bits say.
        features_case{"no_osxsave", {13, avx, all_leaf7_ebx, vbmi, zmm_saved}, false, false},
        features_case{"no_avx_bit", {13, osxsave, all_leaf7_ebx, vbmi, zmm_saved}, false, false},
        features_case{
            "avx512_without_vbmi", {13, osxsave | avx, all_leaf7_ebx, 0, zmm_saved}, true, false},
        features_case{
            "avx512_without_bw", {13, osxsave | avx, avx2 | avx512f, vbmi, zmm_saved}, true, false},
        // Leaf 7 beyond the highest leaf: its words are not to be trusted.
        features_case{
            "no_leaf_7", {6, osxsave | avx, all_leaf7_ebx, vbmi, zmm_saved}, false, false},
        features_case{
            "no_cpuid_leaves", {0, osxsave | avx, all_leaf7_ebx, vbmi, zmm_saved}, false, false},
        features_case{"sse2_only", {13, 0, 0, 0, 0}, false, false}),
    [](const testing::TestParamInfo<features_case>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace rawstretch
