// SPDX-License-Identifier: MIT
#include "deflate.h"

#include <algorithm>

#include "checksums.h"

#ifdef RAWSTRETCH_HAVE_ZLIB
#include <zlib.h>
#endif

namespace rawstretch {

bool zlib_compresses() {
#ifdef RAWSTRETCH_HAVE_ZLIB
  return true;
#else
  return false;
#endif
}

void append_stored_zlib_stream(std::vector<std::uint8_t>& out, const std::uint8_t* data,
                               std::size_t size) {
  constexpr std::size_t block = 65535;
  const std::size_t blocks = size == 0 ? 1 : (size + block - 1) / block;
  out.reserve(out.size() + 2 + blocks * 5 + size + 4);
  // Deflate with a 32 KiB window, no dictionary, check bits that make the
  // pair a multiple of 31.
  out.push_back(0x78);
  out.push_back(0x01);
  std::size_t done = 0;
  do {
    const std::size_t n = std::min(block, size - done);
    const bool last = done + n == size;
    out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00, then to the byte's end
    out.push_back(static_cast<std::uint8_t>(n & 0xff));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(~n & 0xff));
    out.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xff));
    out.insert(out.end(), data + done, data + done + n);
    done += n;
  } while (done < size);
  const std::uint32_t adler = adler32_update(1, data, size);
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(adler >> shift));
  }
}

void append_zlib_stream(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size,
                        int level) {
#ifdef RAWSTRETCH_HAVE_ZLIB
  const std::size_t start = out.size();
  auto room = static_cast<uLongf>(compressBound(static_cast<uLong>(size)));
  // uLong is 32 bits on Windows: larger inputs go stored.
  if (static_cast<uLong>(size) == size && room > size) {
    out.resize(start + room);
    if (compress2(out.data() + start, &room, data, static_cast<uLong>(size),
                  std::clamp(level, 1, 9)) == Z_OK) {
      out.resize(start + room);
      return;
    }
    out.resize(start);
  }
#else
  static_cast<void>(level);
#endif
  append_stored_zlib_stream(out, data, size);
}

}  // namespace rawstretch
