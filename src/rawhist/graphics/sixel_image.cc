// SPDX-License-Identifier: MIT
#include "sixel_image.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace rawstretch {

int sixel_grey_count(int registers, bool overlay) {
  registers = std::max(registers, 2);
  const int overlay_colours = overlay && registers >= 4 ? 2 : 0;
  return std::min(101, registers - overlay_colours);
}

int sixel_grey_register(std::uint8_t level, int greys) {
  return (2 * level * (greys - 1) + 255) / 510;
}

int sixel_grey_register_percent(int k, int greys) {
  return (200 * k + (greys - 1)) / (2 * (greys - 1));
}

namespace {

// Writes the decimal digits of `value` at `to`; returns the end.
char* put_number(char* to, std::size_t value) {
  char digits[24];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) *to++ = digits[--n];
  return to;
}

void append_number(std::string& out, std::size_t value) {
  char digits[24];
  out.append(digits, static_cast<std::size_t>(put_number(digits, value) - digits));
}

// Writes `count` sixels `c`, as a repeat where that is shorter.
char* put_run(char* to, char c, std::size_t count) {
  if (count > 3) {
    *to++ = '!';
    to = put_number(to, count);
    *to++ = c;
  } else {
    for (std::size_t k = 0; k < count; ++k) *to++ = c;
  }
  return to;
}

// The register of each pixel: [overlay class * 256 + level].
struct register_table {
  std::array<std::uint8_t, std::size_t{3} * 256> of{};
  int used_registers = 0;  // numbers below this
};

register_table make_register_table(const sixel_options& options, bool overlay) {
  register_table table;
  const int greys = sixel_grey_count(options.registers, overlay);
  const bool colours = overlay && greys + 2 <= std::max(options.registers, 2);
  for (int level = 0; level < 256; ++level) {
    const auto grey =
        static_cast<std::uint8_t>(sixel_grey_register(static_cast<std::uint8_t>(level), greys));
    const auto at = static_cast<std::size_t>(level);
    table.of[at] = grey;
    table.of[256 + at] = colours ? static_cast<std::uint8_t>(greys) : grey;
    table.of[512 + at] = colours ? static_cast<std::uint8_t>(greys + 1) : grey;
  }
  table.used_registers = greys + (colours ? 2 : 0);
  return table;
}

void append_colour(std::string& out, int reg, rgb_colour percent) {
  out += '#';
  append_number(out, static_cast<std::size_t>(reg));
  out += ";2;";
  append_number(out, percent.red);
  out += ';';
  append_number(out, percent.green);
  out += ';';
  append_number(out, percent.blue);
}

// Whether the eight bytes at `at` are all zero.
bool zero_word(const std::uint8_t* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word == 0;
}

// The first non-zero byte of row[from, end), or end.
std::size_t next_nonzero(const std::uint8_t* row, std::size_t from, std::size_t end) {
  for (; from + 8 <= end; from += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, row + from, sizeof word);
    if (word == 0) continue;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The lowest set bit lies in the first non-zero byte.
    return from + static_cast<std::size_t>(__builtin_ctzll(word)) / 8;
#else
    break;
#endif
  }
  while (from < end && row[from] == 0) ++from;
  return from;
}

// One past the run of bytes equal to row[x], before end.
std::size_t same_run(const std::uint8_t* row, std::size_t x, std::size_t end) {
  const std::uint8_t b = row[x];
  std::size_t run = x + 1;
  while (run < end && row[run] == b) ++run;
  return run;
}

// The first and one past the last non-zero byte of `row`, eight at a time
// where they are zero; first == end where all are.
void nonzero_span(const std::uint8_t* row, std::size_t size, std::size_t& first, std::size_t& end) {
  first = 0;
  while (first + 8 <= size && zero_word(row + first)) first += 8;
  while (first < size && row[first] == 0) ++first;
  end = size;
  while (end >= first + 8 && zero_word(row + end - 8)) end -= 8;
  while (end > first && row[end - 1] == 0) --end;
}

// Columns per stretch of the band's ground (below): long enough that the
// ground's changes of register cost little, short enough to follow the
// picture (64 gave the fewest bytes for textured pictures).
constexpr std::size_t ground_stretch = 64;

// The band's ground: each stretch of columns painted whole, first, in the
// register most of its pixels have, which then draws nothing more there.
// In a textured picture that register's own pass would cost a byte for
// most columns; the ground costs a few bytes a stretch.
struct ground_choice {
  std::vector<std::uint8_t> of;       // each stretch's register
  std::vector<std::uint16_t> pixels;  // [stretch * 256 + register]: its pixels there
};

void count_ground(const std::uint8_t* regs, std::size_t width, ground_choice& g) {
  for (std::size_t k = 0; k < g.of.size(); ++k) {
    std::uint16_t* count = g.pixels.data() + k * 256;
    const std::size_t end = std::min(width, (k + 1) * ground_stretch);
    for (std::size_t x = k * ground_stretch; x < end; ++x) ++count[regs[x]];
  }
}

// Clears the counts for the next band.
void choose_ground(const std::array<bool, 256>& in_band, std::size_t registers, ground_choice& g) {
  for (std::size_t k = 0; k < g.of.size(); ++k) {
    std::uint16_t* count = g.pixels.data() + k * 256;
    std::uint16_t most = 0;
    for (std::size_t reg = 0; reg < registers; ++reg) {
      if (!in_band[reg] || count[reg] == 0) continue;
      if (count[reg] > most) {
        most = count[reg];
        g.of[k] = static_cast<std::uint8_t>(reg);
      }
      count[reg] = 0;
    }
  }
}

}  // namespace

void append_sixel_image(std::string& out, const grey_picture& picture,
                        const sixel_options& options) {
  const std::size_t width = picture.width;
  const std::size_t height = picture.height;
  const bool overlay = picture.has_overlay();
  const register_table table = make_register_table(options, overlay);
  const int greys = sixel_grey_count(options.registers, overlay);
  const auto registers = static_cast<std::size_t>(table.used_registers);
  thread_local std::vector<std::uint8_t> register_of;
  thread_local std::vector<std::uint8_t> bits;
  thread_local std::vector<char> band;
  thread_local ground_choice ground;

  // Each pixel's register, and which registers the picture uses, to define
  // those alone.
  // Stored through local pointers: a byte stored could be a vector's own
  // pointer, for all the compiler knows, which it would then reload each time.
  register_of.resize(width * height);
  std::uint8_t* const reg_of = register_of.data();
  const std::uint8_t* const levels = picture.levels.data();
  const std::size_t pixels = register_of.size();
  if (overlay) {
    const auto* const marks = picture.overlay.data();
    for (std::size_t i = 0; i < pixels; ++i) {
      reg_of[i] = table.of[static_cast<std::size_t>(marks[i]) * 256 + levels[i]];
    }
  } else {
    for (std::size_t i = 0; i < pixels; ++i) reg_of[i] = table.of[levels[i]];
  }
  std::array<bool, 256> used{};
  for (const std::uint8_t r : register_of) used[r] = true;

  out += "\x1bP0;1;0q\"1;1;";
  append_number(out, width);
  out += ';';
  append_number(out, height);
  for (std::size_t r = 0; r < registers; ++r) {
    if (!used[r]) continue;
    const auto k = static_cast<int>(r);
    if (k < greys) {
      const auto p = static_cast<std::uint8_t>(sixel_grey_register_percent(k, greys));
      append_colour(out, k, {p, p, p});
    } else {
      const rgb_colour c = k == greys ? clipped_low_colour : clipped_high_colour;
      append_colour(out, k,
                    {static_cast<std::uint8_t>(sixel_percent_of(c.red)),
                     static_cast<std::uint8_t>(sixel_percent_of(c.green)),
                     static_cast<std::uint8_t>(sixel_percent_of(c.blue))});
    }
  }

  // One band of six rows at a time: each register's six-bit columns, then
  // for each register in the band its sixels over the columns it has any in.
  bits.assign(registers * width, 0);
  const std::size_t stretches = (width + ground_stretch - 1) / ground_stretch;
  ground.of.resize(stretches);
  ground.pixels.assign(stretches * 256, 0);
  // The most a band writes: '-'; the ground, '#', three digits and a
  // repeat of at most eleven bytes a stretch; per register '$', '#', three
  // digits, and a sixel or a repeat for each column.
  band.resize(1 + stretches * 15 + registers * (5 + width));
  for (std::size_t top = 0; top < height; top += 6) {
    const std::size_t rows = std::min<std::size_t>(6, height - top);
    std::array<bool, 256> in_band{};
    for (std::size_t r = 0; r < rows; ++r) {
      const std::uint8_t* regs = register_of.data() + (top + r) * width;
      const auto bit = static_cast<std::uint8_t>(1u << r);
      std::uint8_t* const columns = bits.data();
      for (std::size_t x = 0; x < width; ++x) columns[regs[x] * width + x] |= bit;
      for (std::size_t x = 0; x < width; ++x) in_band[regs[x]] = true;
      // The middle row is enough to find the ground, at a sixth of the counting.
      if (r == rows / 2) count_ground(regs, width, ground);
    }
    choose_ground(in_band, registers, ground);
    char* to = band.data();
    if (top > 0) *to++ = '-';
    const auto whole = static_cast<char>('?' + (1u << rows) - 1);
    for (std::size_t k = 0; k < stretches;) {
      std::size_t next = k + 1;
      while (next < stretches && ground.of[next] == ground.of[k]) ++next;
      *to++ = '#';
      to = put_number(to, ground.of[k]);
      to = put_run(to, whole, std::min(width, next * ground_stretch) - k * ground_stretch);
      std::uint8_t* row = bits.data() + std::size_t{ground.of[k]} * width;
      std::fill(row + k * ground_stretch, row + std::min(width, next * ground_stretch),
                std::uint8_t{0});
      k = next;
    }
    for (std::size_t reg = 0; reg < registers; ++reg) {
      if (!in_band[reg]) continue;
      std::uint8_t* row = bits.data() + reg * width;
      std::size_t first = 0;
      std::size_t end = 0;
      nonzero_span(row, width, first, end);
      if (first == end) continue;
      *to++ = '$';
      *to++ = '#';
      to = put_number(to, reg);
      if (first > 0) to = put_run(to, '?', first);
      for (std::size_t x = first; x < end;) {
        const std::uint8_t b = row[x];
        // Gaps, where other registers draw, are most of a row: found
        // eight columns at a time.
        const std::size_t run = b == 0 ? next_nonzero(row, x + 1, end) : same_run(row, x, end);
        to = put_run(to, static_cast<char>('?' + b), run - x);
        x = run;
      }
      std::fill(row + first, row + end, std::uint8_t{0});
    }
    out.append(band.data(), static_cast<std::size_t>(to - band.data()));
  }
  out += "\x1b\\";
}

std::string sixel_image(const grey_picture& picture, const sixel_options& options) {
  std::string out;
  append_sixel_image(out, picture, options);
  return out;
}

}  // namespace rawstretch
