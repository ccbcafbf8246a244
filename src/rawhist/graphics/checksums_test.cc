// SPDX-License-Identifier: MIT
#include "checksums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace rawstretch {
namespace {

const std::uint8_t* bytes(const std::string& s) {
  return reinterpret_cast<const std::uint8_t*>(s.data());
}

// Published check values: "123456789" is the standard check string of both.
TEST(Checksums, KnownValues) {
  const struct {
    std::string data;
    std::uint32_t crc32;
    std::uint32_t adler32;
  } rows[] = {
      {"", 0x00000000, 0x00000001},
      {"a", 0xe8b7be43, 0x00620062},
      {"123456789", 0xcbf43926, 0x091e01de},
      {"The quick brown fox jumps over the lazy dog", 0x414fa339, 0x5bdc0fda},
      {"IEND", 0xae426082, 0x02d70121},  // the CRC every PNG ends with
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.data);
    EXPECT_EQ(crc32_update(0, bytes(r.data), r.data.size()), r.crc32);
    EXPECT_EQ(adler32_update(1, bytes(r.data), r.data.size()), r.adler32);
  }
}

// Eight bytes at a time and byte by byte agree, whatever the split; long
// runs of 0xff reach the largest sums Adler-32 holds before its modulo.
TEST(Checksums, SplitAnywhereGivesTheSameSum) {
  std::vector<std::uint8_t> data(20000);
  for (std::size_t i = 0; i < data.size(); ++i) {
    data[i] = i < 12000 ? 0xff : static_cast<std::uint8_t>(i * 131 + (i >> 7));
  }
  const std::uint32_t crc = crc32_update(0, data.data(), data.size());
  const std::uint32_t adler = adler32_update(1, data.data(), data.size());
  std::uint32_t crc_bytewise = 0;
  std::uint32_t adler_bytewise = 1;
  for (const std::uint8_t byte : data) {
    crc_bytewise = crc32_update(crc_bytewise, &byte, 1);
    adler_bytewise = adler32_update(adler_bytewise, &byte, 1);
  }
  EXPECT_EQ(crc, crc_bytewise);
  EXPECT_EQ(adler, adler_bytewise);
  for (const std::size_t split : {1u, 7u, 8u, 9u, 5552u, 5553u, 19999u}) {
    SCOPED_TRACE(split);
    EXPECT_EQ(
        crc32_update(crc32_update(0, data.data(), split), data.data() + split, data.size() - split),
        crc);
    EXPECT_EQ(adler32_update(adler32_update(1, data.data(), split), data.data() + split,
                             data.size() - split),
              adler);
  }
}

}  // namespace
}  // namespace rawstretch
