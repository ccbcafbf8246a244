// SPDX-License-Identifier: MIT
#include "map_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "level_mapping.h"

namespace rawstretch {

void PrintTo(const map_kernel& kernel, std::ostream* os) { *os << kernel.name; }

namespace {

// Tables that catch different slips: a random table (neighbouring entries
// unrelated, so a lookup in the wrong row or column shows), an inversion, and
// the stretches of a set of bounds (narrow, reversed, full range, equal,
// outside 0..255, the 32-bit extremes).
std::vector<stretch_table> sample_tables() {
  std::vector<stretch_table> tables;
  stretch_table random{};
  std::mt19937 rng(7);
  for (auto& entry : random.out) entry = static_cast<std::uint8_t>(rng());
  tables.push_back(random);
  stretch_table reversed{};
  for (int v = 0; v < 256; ++v) reversed.out[v] = static_cast<std::uint8_t>(255 - v);
  tables.push_back(reversed);
  const stretch_bounds bounds[] = {{50, 100},  {200, 100},   {0, 255},
                                   {10, 10},   {-100, 355},  {INT32_MIN, INT32_MAX},
                                   {100, 101}, {-3000, 9000}};
  for (const stretch_bounds& b : bounds)
    tables.push_back(make_stretch_table(build_level_table(), b));
  return tables;
}

// The reference the kernels must match: the lookup, one byte at a time.
void reference_map(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                   const stretch_table& table) {
  for (std::size_t j = 0; j < count; ++j) out[j] = table.out[in[j]];
}

class KernelTest : public testing::TestWithParam<map_kernel> {};

// Lengths 0 to a few hundred cover every tail of every kernel's block size
// (up to 128 bytes); the longer ones add odd tails after many blocks.
// Offsets move the data off any alignment. Guard bytes on both sides must
// stay untouched.
TEST_P(KernelTest, MatchesTheReferenceForEveryLengthAndOffset) {
  const map_kernel kernel = GetParam();
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (std::size_t n : {511u, 1000u, 4096u + 17u, 65536u + 63u}) lengths.push_back(n);

  constexpr std::size_t guard = 64;
  std::mt19937 rng(99);
  for (const stretch_table& table : sample_tables()) {
    for (std::size_t n : lengths) {
      for (std::size_t offset : {0u, 1u, 3u, 31u, 33u}) {
        std::vector<std::uint8_t> in(offset + n + guard);
        // Every level appears, in varying order, plus random filler.
        for (std::size_t j = 0; j < in.size(); ++j) {
          in[j] = j % 512 < 256 ? static_cast<std::uint8_t>(j * 37 + j / 256)
                                : static_cast<std::uint8_t>(rng());
        }
        std::vector<std::uint8_t> want(in.size(), 0xEE);
        std::vector<std::uint8_t> got(in.size(), 0xEE);
        reference_map(in.data() + offset, want.data() + offset, n, table);
        kernel.run(in.data() + offset, got.data() + offset, n, table);
        ASSERT_EQ(got, want) << kernel.name << " length " << n << " offset " << offset;
      }
    }
  }
}

// Every stretch of bounds within 0..255 (a kernel may compute these rather
// than look them up), on every level.
TEST_P(KernelTest, MapsEveryLevelForEveryPairOfBounds) {
  const map_kernel kernel = GetParam();
  const level_table levels = build_level_table();
  std::vector<std::uint8_t> in(256 + 7);
  for (std::size_t j = 0; j < in.size(); ++j) in[j] = static_cast<std::uint8_t>(j * 5);
  std::vector<std::uint8_t> want(in.size());
  std::vector<std::uint8_t> got(in.size());
  for (int low = 0; low < 256; ++low) {
    for (int high = 0; high < 256; ++high) {
      const stretch_table table = make_stretch_table(levels, {low, high});
      reference_map(in.data(), want.data(), in.size(), table);
      kernel.run(in.data(), got.data(), in.size(), table);
      ASSERT_EQ(got, want) << kernel.name << " low " << low << " high " << high;
    }
  }
}

TEST_P(KernelTest, MapsInPlace) {
  const map_kernel kernel = GetParam();
  const stretch_table table = sample_tables()[0];
  std::vector<std::uint8_t> data(3000);
  for (std::size_t j = 0; j < data.size(); ++j) data[j] = static_cast<std::uint8_t>(j * 7);
  std::vector<std::uint8_t> want(data.size());
  reference_map(data.data(), want.data(), data.size(), table);
  kernel.run(data.data(), data.data(), data.size(), table);
  EXPECT_EQ(data, want);
}

// Every kernel this processor supports, named by the kernel (scalar, avx2,
// neon, ...), which is what the CI reads to see which kernels were tested.
INSTANTIATE_TEST_SUITE_P(KernelTable, KernelTest, testing::ValuesIn(available_kernels()),
                         [](const testing::TestParamInfo<map_kernel>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace rawstretch
