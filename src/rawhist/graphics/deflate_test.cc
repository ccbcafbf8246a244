// SPDX-License-Identifier: MIT
#include "deflate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics_test_support.h"

namespace rawstretch {
namespace {

// Deflates made-up bytes of several sizes with append_zlib_stream and inflates them back. The
// calls run in one thread and so share its kept deflater, which has to give a whole stream of its
// own for each call.
std::vector<std::uint8_t> sample_bytes(std::size_t size) {
  std::vector<std::uint8_t> data(size);
  // The product repeats every 256 bytes and the xor changes only every 512, so there are repeats
  // to find, but neighbouring bytes differ.
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9));
  return data;
}

// Sizes around deflate's stored-block limit of 65535 bytes, and none.
const std::size_t sizes[] = {0, 1, 65534, 65535, 65536, 65535 * 2 + 1, 200000};

TEST(ZlibStream, InflatesToTheBytesAtEveryLevelAndStrategy) {
  for (const std::size_t size : sizes) {
    // Each level with each strategy, so that the kept stream changes both.
    for (const int level : {0, 1, 6, 9, 10}) {
      // Levels 0 and 10 are clamped to 1 and 9.
      for (const zlib_strategy strategy : {zlib_strategy::general, zlib_strategy::runs}) {
        SCOPED_TRACE(testing::Message() << size << " bytes, level " << level << ", strategy "
                                        << static_cast<int>(strategy));
        const std::vector<std::uint8_t> data = sample_bytes(size);
        std::vector<std::uint8_t> out = {1, 2, 3};
        append_zlib_stream(out, data.data(), data.size(), level, strategy);
        // Stops here if the output is shorter than the prefix, as the iterators below would pass
        // its end.
        ASSERT_GE(out.size(), 3u);
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 3),
                  (std::vector<std::uint8_t>{1, 2, 3}));
        const std::vector<std::uint8_t> stream(out.begin() + 3, out.end());
        EXPECT_EQ(test::inflate(stream), data);
        // Only the general strategy finds repeats 256 bytes back; the other looks no further than
        // the byte before.
        if (size >= 65536 && strategy == zlib_strategy::general) {
          EXPECT_LT(stream.size(), size / 2) << "repetitive bytes compressed";
        }
      }
    }
  }
}

}  // namespace
}  // namespace rawstretch
