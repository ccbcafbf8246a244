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

#ifdef RAWSTRETCH_HAVE_ZLIB
namespace {

// One deflate stream kept for the thread and reset for each picture: zlib's
// state is some 300 KiB, which a fresh allocation for every frame would
// fault in again.
class deflater {
 public:
  deflater() = default;
  deflater(const deflater&) = delete;
  deflater& operator=(const deflater&) = delete;
  ~deflater() {
    if (ready_) deflateEnd(&z_);
  }

  // Appends the stream of the bytes to `out`; false where zlib fails.
  bool append(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size,
              int level) {
    if (ready_ && level != level_) {
      deflateEnd(&z_);
      ready_ = false;
    }
    if (!ready_) {
      z_ = z_stream{};
      if (deflateInit2(&z_, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
      ready_ = true;
      level_ = level;
    } else if (deflateReset(&z_) != Z_OK) {
      return false;
    }
    const std::size_t start = out.size();
    const uLong bound = deflateBound(&z_, static_cast<uLong>(size));
    out.resize(start + bound);
    z_.next_in = const_cast<Bytef*>(data);  // zlib's input is not const, but is not written
    z_.avail_in = static_cast<uInt>(size);
    z_.next_out = out.data() + start;
    z_.avail_out = static_cast<uInt>(bound);
    const bool done = deflate(&z_, Z_FINISH) == Z_STREAM_END;
    out.resize(done ? start + (bound - z_.avail_out) : start);
    return done;
  }

 private:
  z_stream z_{};
  bool ready_ = false;
  int level_ = 0;
};

}  // namespace
#endif

void append_zlib_stream(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size,
                        int level) {
#ifdef RAWSTRETCH_HAVE_ZLIB
  thread_local deflater stream;
  // zlib counts in 32 bits (its bound too): larger inputs go stored.
  if (size <= (std::size_t{1} << 30) && stream.append(out, data, size, std::clamp(level, 1, 9)))
    return;
#else
  static_cast<void>(level);
#endif
  append_stored_zlib_stream(out, data, size);
}

}  // namespace rawstretch
