// SPDX-License-Identifier: MIT
#include "sixel_image.h"

#include <algorithm>
#include <array>
#include <cstddef>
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

void append_number(std::string& out, std::size_t value) {
  char digits[24];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) out += digits[--n];
}

// The register of each pixel: [overlay class * 256 + level].
struct register_table {
  std::array<std::uint8_t, 3 * 256> of{};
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

// Appends `count` sixels `c`, as a repeat where that is shorter.
void append_run(std::string& out, char c, std::size_t count) {
  if (count > 3) {
    out += '!';
    append_number(out, count);
    out += c;
  } else {
    out.append(count, c);
  }
}

}  // namespace

std::string sixel_image(const grey_picture& picture, const sixel_options& options) {
  const std::size_t width = picture.width;
  const std::size_t height = picture.height;
  const bool overlay = picture.has_overlay();
  const register_table table = make_register_table(options, overlay);
  const int greys = sixel_grey_count(options.registers, overlay);
  const auto registers = static_cast<std::size_t>(table.used_registers);

  // Which registers the picture uses, to define those alone.
  std::vector<std::uint8_t> register_of(width * height);
  for (std::size_t i = 0; i < register_of.size(); ++i) {
    const std::size_t mark = overlay ? static_cast<std::size_t>(picture.overlay[i]) : 0;
    register_of[i] = table.of[mark * 256 + picture.levels[i]];
  }
  std::vector<bool> used(registers, false);
  for (const std::uint8_t r : register_of) used[r] = true;

  std::string out = "\x1bP0;1;0q\"1;1;";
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

  // One band at a time: each register's six-bit columns, and the span of
  // columns it has any in.
  std::vector<std::uint8_t> bits(registers * width, 0);
  std::vector<std::size_t> first(registers, width);
  std::vector<std::size_t> last(registers, 0);
  for (std::size_t top = 0; top < height; top += 6) {
    const std::size_t rows = std::min<std::size_t>(6, height - top);
    for (std::size_t r = 0; r < rows; ++r) {
      const std::uint8_t* regs = register_of.data() + (top + r) * width;
      const auto bit = static_cast<std::uint8_t>(1u << r);
      for (std::size_t x = 0; x < width; ++x) {
        const std::size_t reg = regs[x];
        bits[reg * width + x] |= bit;
        first[reg] = std::min(first[reg], x);
        last[reg] = std::max(last[reg], x);
      }
    }
    if (top > 0) out += '-';
    bool started = false;
    for (std::size_t reg = 0; reg < registers; ++reg) {
      if (first[reg] == width) continue;
      if (started) out += '$';
      started = true;
      out += '#';
      append_number(out, reg);
      std::uint8_t* row = bits.data() + reg * width;
      if (first[reg] > 0) append_run(out, '?', first[reg]);
      std::size_t x = first[reg];
      while (x <= last[reg]) {
        const std::uint8_t b = row[x];
        std::size_t end = x + 1;
        while (end <= last[reg] && row[end] == b) ++end;
        append_run(out, static_cast<char>('?' + b), end - x);
        x = end;
      }
      std::fill(row + first[reg], row + last[reg] + 1, std::uint8_t{0});
      first[reg] = width;
      last[reg] = 0;
    }
  }
  out += "\x1b\\";
  return out;
}

}  // namespace rawstretch
