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

// Eight copies of byte `b`.
constexpr std::uint64_t eight_of(std::uint8_t b) { return b * std::uint64_t{0x0101010101010101}; }

std::uint64_t load_word(const std::uint8_t* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The OR of the eight bytes of `word`.
std::uint8_t or_of_bytes(std::uint64_t word) {
  word |= word >> 32;
  word |= word >> 16;
  word |= word >> 8;
  return static_cast<std::uint8_t>(word);
}

// The index of the lowest-addressed non-zero byte of `word` (not zero),
// as loaded from memory.
int first_set_byte(std::uint64_t word) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return __builtin_clzll(word) / 8;
#else
  return __builtin_ctzll(word) / 8;
#endif
}

// The bits of the `k` (0 to 7) lowest-addressed bytes of a word loaded from
// memory.
std::uint64_t bytes_before(int k) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return ~(~std::uint64_t{0} >> (8 * k));
#else
  return (std::uint64_t{1} << (8 * k)) - 1;
#endif
}

// The first column from `y` (before `end`) that has pixels of the pass or
// was drawn where the run's `bits` are: the columns before it the run
// passes through whatever they hold. ORs what they hold into `taken`.
std::size_t skip_free(const std::uint8_t* row, const std::uint8_t* drawn, std::size_t y,
                      std::size_t end, std::uint8_t bits, std::uint8_t& taken) {
  const std::uint64_t bits_words = eight_of(bits);
  std::uint64_t taken_words = 0;
  for (; y + 8 <= end; y += 8) {
    const std::uint64_t d = load_word(drawn + y);
    const std::uint64_t stop = load_word(row + y) | (d & bits_words);
    if (stop != 0) {
      const int k = first_set_byte(stop);
      taken_words |= d & bytes_before(k);
      if (taken_words != 0) taken = static_cast<std::uint8_t>(taken | or_of_bytes(taken_words));
      return y + static_cast<std::size_t>(k);
    }
    taken_words |= d;
  }
  if (taken_words != 0) taken = static_cast<std::uint8_t>(taken | or_of_bytes(taken_words));
  for (; y < end && row[y] == 0 && (drawn[y] & bits) == 0; ++y) {
    taken = static_cast<std::uint8_t>(taken | drawn[y]);
  }
  return y;
}

// One past the longest run from `x` (before `end`) that one sixel can
// draw: one holding the pass's own bits in each of its columns (`row`)
// and none of the pixels drawn by earlier passes of the band (`drawn`,
// which stay as they are). Other bits are free, since the later passes
// draw those pixels over. `need` gets the bits of the run's sixel.
std::size_t free_run(const std::uint8_t* row, const std::uint8_t* drawn, std::size_t x,
                     std::size_t end, std::uint8_t& need) {
  std::uint8_t bits = row[x];
  std::uint8_t taken = drawn[x];
  std::size_t y = x + 1;
  // Most runs of a textured picture end at once: seen before the call.
  if (y >= end || ((bits | row[y]) & (taken | drawn[y])) != 0) {
    need = bits;
    return y;
  }
  while (y < end) {
    if (row[y] == 0) {
      y = skip_free(row, drawn, y, end, bits, taken);
      if (y >= end) break;
    }
    const std::uint8_t own = row[y];
    const std::uint8_t d = drawn[y];
    if (((bits | own) & (taken | d)) != 0) break;
    bits = static_cast<std::uint8_t>(bits | own);
    taken = static_cast<std::uint8_t>(taken | d);
    ++y;
  }
  need = bits;
  return y;
}

// drawn[first, end) |= row[first, end), eight bytes at a time: byte stores
// through one pointer could change the other's bytes, for all the compiler
// knows, so it would not widen the loop itself.
void mark_drawn(std::uint8_t* drawn, const std::uint8_t* row, std::size_t first, std::size_t end) {
  std::size_t x = first;
  for (; x + 8 <= end; x += 8) {
    const std::uint64_t word = load_word(drawn + x) | load_word(row + x);
    std::memcpy(drawn + x, &word, sizeof word);
  }
  for (; x < end; ++x) drawn[x] = static_cast<std::uint8_t>(drawn[x] | row[x]);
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
  thread_local std::vector<std::uint8_t> drawn;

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
  // a pass for each register in the band, in the order of their greys.
  // A pass may draw any pixel a later pass draws over, so that in a
  // textured picture its runs go on through the columns of the lighter
  // greys; it draws nothing over an earlier pass's pixels, and stops at
  // its last column.
  bits.assign(registers * width, 0);
  drawn.resize(width);
  // The most a band writes: '-'; per register '$', '#', three digits, and
  // a sixel or a repeat for each column.
  band.resize(1 + registers * (5 + width));
  for (std::size_t top = 0; top < height; top += 6) {
    const std::size_t rows = std::min<std::size_t>(6, height - top);
    std::array<bool, 256> in_band{};
    for (std::size_t r = 0; r < rows; ++r) {
      const std::uint8_t* regs = register_of.data() + (top + r) * width;
      const auto bit = static_cast<std::uint8_t>(1u << r);
      std::uint8_t* const columns = bits.data();
      for (std::size_t x = 0; x < width; ++x) columns[regs[x] * width + x] |= bit;
      for (std::size_t x = 0; x < width; ++x) in_band[regs[x]] = true;
    }
    std::fill(drawn.begin(), drawn.end(), std::uint8_t{0});
    std::uint8_t* const taken = drawn.data();
    char* to = band.data();
    if (top > 0) *to++ = '-';
    bool first_pass = true;
    for (std::size_t reg = 0; reg < registers; ++reg) {
      if (!in_band[reg]) continue;
      std::uint8_t* row = bits.data() + reg * width;
      std::size_t first = 0;
      std::size_t end = 0;
      nonzero_span(row, width, first, end);
      if (first == end) continue;
      if (!first_pass) *to++ = '$';
      first_pass = false;
      *to++ = '#';
      to = put_number(to, reg);
      // Runs of three or fewer cost a byte a column, so column x goes alone
      // where the run from it is that short, or where it has pixels of the
      // pass and the run from x + 1 reaches further and is long.
      std::size_t x = 0;
      std::uint8_t need = 0;
      std::size_t run_end = free_run(row, taken, x, end, need);
      while (x < end) {
        if (x + 1 < end && (row[x] != 0 || run_end - x < 4)) {
          std::uint8_t next_need = 0;
          const std::size_t next_end = free_run(row, taken, x + 1, end, next_need);
          if (run_end - x < 4 || (next_end > run_end && next_end - x > 4)) {
            *to++ = static_cast<char>('?' + row[x]);
            ++x;
            need = next_need;
            run_end = next_end;
            continue;
          }
        }
        to = put_run(to, static_cast<char>('?' + need), run_end - x);
        x = run_end;
        if (x < end) run_end = free_run(row, taken, x, end, need);
      }
      mark_drawn(taken, row, first, end);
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
