#include "stretch_pass.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "failure.h"

namespace rawstretch {

void progress_writer::lines_before(std::int64_t end_line) {
  for (; next_ < end_line; next_ += progress_interval) {
    errno = 0;
    if (std::fprintf(console_, "%lld\n", static_cast<long long>(next_)) < 0 ||
        (interactive_ && std::fflush(console_) == EOF)) {
      throw io_failure("standard output", errno != 0 ? errno : EIO);
    }
  }
}

namespace {

std::vector<std::uint8_t> allocate(std::size_t size, const input_file& in) {
  try {
    return std::vector<std::uint8_t>(size);
  } catch (const std::bad_alloc&) {
    throw io_failure("cannot hold a line of input file " + quoted(in.name()), ENOMEM);
  }
}

// A regular file's size tells how many full lines it holds, so its bytes can
// stream through one block at a time, whatever the line length.
void stretch_regular(input_file& in, output_file& out, std::uint64_t line_length,
                     const stretch_table& table, progress_writer& progress) {
  std::uint64_t lines = in.size() / line_length;
  if (lines > static_cast<std::uint64_t>(max_lines)) lines = max_lines;
  const std::uint64_t total = lines * line_length;
  if (total == 0) return;
  std::vector<std::uint8_t> block =
      allocate(total < io_block_size ? static_cast<std::size_t>(total) : io_block_size, in);
  std::uint64_t done = 0;
  while (done < total) {
    const std::uint64_t left = total - done;
    const std::size_t want = left < block.size() ? static_cast<std::size_t>(left) : block.size();
    const std::size_t got = in.read_full(block.data(), want);
    if (got == 0) break;
    map_line(block.data(), block.data(), got, table);
    const std::uint64_t end = done + got;
    // Lines that begin in this block, rounding up so a line is reported
    // before its first byte goes out.
    progress.lines_before(static_cast<std::int64_t>((end + line_length - 1) / line_length));
    out.write_all(block.data(), got);
    done = end;
    if (got < want) break;
  }
  if (done < total) {
    // The file shrank while it was read: keep only the lines that came in full.
    out.truncate(done / line_length * line_length);
  }
}

// Pipes and devices: bytes are held until they make up whole lines, so a
// partial last line is never written.
void stretch_stream(input_file& in, output_file& out, std::uint64_t line_length,
                    const stretch_table& table, progress_writer& progress) {
  const std::uint64_t limit = static_cast<std::uint64_t>(max_lines) * line_length;
  // The buffer starts at one block and grows only as a longer line actually
  // arrives, so an absurd line length on a short input costs nothing.
  std::vector<std::uint8_t> buffer = allocate(io_block_size, in);
  std::size_t filled = 0;
  std::uint64_t consumed = 0;
  std::uint64_t written_lines = 0;
  while (consumed < limit) {
    if (filled == buffer.size()) {
      const std::uint64_t grown = std::uint64_t{buffer.size()} * 2;
      const std::uint64_t target = grown < line_length ? grown : line_length;
      std::vector<std::uint8_t> larger = allocate(static_cast<std::size_t>(target), in);
      std::memcpy(larger.data(), buffer.data(), filled);
      buffer.swap(larger);
    }
    const std::uint64_t room = std::min<std::uint64_t>(buffer.size() - filled, limit - consumed);
    const std::size_t got = in.read_some(buffer.data() + filled, static_cast<std::size_t>(room));
    if (got == 0) break;
    filled += got;
    consumed += got;
    const std::size_t whole = static_cast<std::size_t>(filled / line_length * line_length);
    if (whole == 0) continue;
    map_line(buffer.data(), buffer.data(), whole, table);
    written_lines += whole / line_length;
    progress.lines_before(static_cast<std::int64_t>(written_lines));
    out.write_all(buffer.data(), whole);
    filled -= whole;
    std::memmove(buffer.data(), buffer.data() + whole, filled);
  }
}

}  // namespace

void stretch_pass(input_file& in, output_file& out, std::int32_t line_length,
                  const stretch_table& table, progress_writer& progress) {
  if (line_length == 0) {
    // Every read of zero bytes succeeds in full: max_lines empty lines.
    progress.lines_before(max_lines);
    return;
  }
  const auto length = static_cast<std::uint64_t>(line_length);
  if (in.is_regular()) {
    stretch_regular(in, out, length, table, progress);
  } else {
    stretch_stream(in, out, length, table, progress);
  }
}

}  // namespace rawstretch
