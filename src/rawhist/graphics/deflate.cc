// SPDX-License-Identifier: MIT
#include "deflate.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

namespace rawstretch {

namespace {

[[noreturn]] void zlib_failed(int status, const char* message) {
  if (status == Z_MEM_ERROR) throw std::bad_alloc();
  throw std::runtime_error(std::string("zlib: ") + (message != nullptr ? message : zError(status)));
}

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

  void append(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size, int level,
              int strategy) {
    open_stream(level, strategy);
    const std::size_t start = out.size();
    int status = Z_OK;
    try {
      status = deflate_into(out, data, size);
    } catch (...) {
      out.resize(start);
      throw;
    }
    if (status != Z_STREAM_END) {
      out.resize(start);
      zlib_failed(status, z_.msg);
    }
  }

 private:
  // Deflates the bytes onto the end of `out`, leaving it at the stream's
  // end; returns zlib's last status. zlib counts in 32 bits (its bound too):
  // the bytes go in pieces of at most 1 GiB, and the output grows where the
  // first piece's bound is not enough, which only more pieces make it.
  int deflate_into(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t piece = std::size_t{1} << 30;
    const std::size_t start = out.size();
    std::size_t used = start;
    std::size_t left = size;
    out.resize(start + deflateBound(&z_, static_cast<uLong>(std::min(size, piece))));
    z_.next_in = const_cast<Bytef*>(data);  // zlib's input is not const, but is not written
    z_.avail_in = 0;
    int status = Z_OK;
    while (status == Z_OK) {
      if (z_.avail_in == 0) {
        const std::size_t take = std::min(left, piece);
        z_.avail_in = static_cast<uInt>(take);
        left -= take;
      }
      if (used == out.size()) out.resize(used + std::min(used - start, piece));
      const std::size_t room = std::min(out.size() - used, piece);
      z_.next_out = out.data() + used;
      z_.avail_out = static_cast<uInt>(room);
      status = deflate(&z_, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      used += room - z_.avail_out;
    }
    out.resize(used);
    return status;
  }

  // A stream at `level` and `strategy`, made where there is none with
  // them, else reset.
  void open_stream(int level, int strategy) {
    if (ready_ && (level != level_ || strategy != strategy_)) {
      deflateEnd(&z_);
      ready_ = false;
    }
    if (ready_) {
      const int status = deflateReset(&z_);
      if (status != Z_OK) zlib_failed(status, z_.msg);
      return;
    }
    z_ = z_stream{};
    const int status = deflateInit2(&z_, level, Z_DEFLATED, 15, 8, strategy);
    if (status != Z_OK) zlib_failed(status, z_.msg);
    ready_ = true;
    level_ = level;
    strategy_ = strategy;
  }

  z_stream z_{};
  bool ready_ = false;
  int level_ = 0;
  int strategy_ = Z_DEFAULT_STRATEGY;
};

}  // namespace

void append_zlib_stream(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t size,
                        int level, zlib_strategy strategy) {
  thread_local deflater stream;
  stream.append(out, data, size, std::clamp(level, 1, 9),
                strategy == zlib_strategy::runs ? Z_RLE : Z_DEFAULT_STRATEGY);
}

}  // namespace rawstretch
