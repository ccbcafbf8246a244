// SPDX-License-Identifier: MIT
#include "map_kernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace rawstretch {
namespace {

// Tables that catch different slips: a random permutation-like table (every
// entry distinct from its neighbours), a real stretch and an inversion.
std::vector<stretch_table> sample_tables() {
  std::vector<stretch_table> tables;
  stretch_table random{};
  std::mt19937 rng(7);
  for (auto& entry : random.out) entry = static_cast<std::uint8_t>(rng());
  tables.push_back(random);
  stretch_table reversed{};
  for (int v = 0; v < 256; ++v) reversed.out[v] = static_cast<std::uint8_t>(255 - v);
  tables.push_back(reversed);
  tables.push_back(make_stretch_table(build_level_table(), {50, 100}));
  tables.push_back(make_stretch_table(build_level_table(), {200, 100}));
  return tables;
}

}  // namespace

void PrintTo(const map_kernel& kernel, std::ostream* os) { *os << kernel.name; }

namespace {

class KernelTest : public testing::TestWithParam<map_kernel> {};

TEST_P(KernelTest, MatchesScalarForAllLengthsAndOffsets) {
  const map_kernel kernel = GetParam();
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 200; ++n) lengths.push_back(n);
  for (std::size_t n : {255u, 256u, 1000u, 4096u + 17u, 65536u + 63u}) lengths.push_back(n);

  constexpr std::size_t guard = 64;
  std::mt19937 rng(99);
  for (const stretch_table& table : sample_tables()) {
    for (std::size_t n : lengths) {
      for (std::size_t offset : {0u, 1u, 3u, 31u, 33u}) {
        std::vector<std::uint8_t> in(offset + n + guard);
        // Every level appears, in varying order, plus random filler.
        for (std::size_t j = 0; j < in.size(); ++j) {
          in[j] = j % 512 < 256 ? static_cast<std::uint8_t>(j) : static_cast<std::uint8_t>(rng());
        }
        std::vector<std::uint8_t> want(in.size(), 0xEE);
        std::vector<std::uint8_t> got(in.size(), 0xEE);
        map_scalar(in.data() + offset, want.data() + offset, n, table);
        kernel.run(in.data() + offset, got.data() + offset, n, table);
        ASSERT_EQ(got, want) << kernel.name << " length " << n << " offset " << offset;
      }
    }
  }
}

TEST_P(KernelTest, MapsInPlace) {
  const map_kernel kernel = GetParam();
  const stretch_table table = sample_tables()[0];
  std::vector<std::uint8_t> data(3000);
  for (std::size_t j = 0; j < data.size(); ++j) data[j] = static_cast<std::uint8_t>(j * 7);
  std::vector<std::uint8_t> want(data.size());
  map_scalar(data.data(), want.data(), data.size(), table);
  kernel.run(data.data() + 0, data.data(), data.size(), table);
  EXPECT_EQ(data, want);
}

TEST(Kernels, ScalarComesFirstAndSelectedIsAvailable) {
  const std::vector<map_kernel> kernels = available_kernels();
  ASSERT_FALSE(kernels.empty());
  EXPECT_STREQ(kernels.front().name, "scalar");
  EXPECT_STREQ(selected_kernel().name, kernels.back().name);
}

INSTANTIATE_TEST_SUITE_P(Available, KernelTest, testing::ValuesIn(available_kernels()),
                         [](const testing::TestParamInfo<map_kernel>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace rawstretch
