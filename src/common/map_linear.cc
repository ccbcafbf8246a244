// SPDX-License-Identifier: MIT
#include "map_linear.h"

#include <algorithm>

namespace rawstretch {

namespace {

// floor(n / d) for d > 0.
std::int64_t floor_div(std::int64_t n, std::int64_t d) {
  const std::int64_t q = n / d;
  return q * d > n ? q - 1 : q;
}

// n / d rounded to the nearest (halves up), d > 0.
std::int64_t round_div(std::int64_t n, std::int64_t d) { return floor_div(2 * n + d, 2 * d); }

constexpr std::int64_t int32_limit = std::int64_t{1} << 31;

}  // namespace

// x = (v - origin) * rise / run is a multiple of 1 / run, so floor(x) is
// floor(x + 1 / (2 run)) and stays so for any error below 1 / (2 run).
// With slope and offset rounded at 2^shift, the error is at most
// (255 / 2 + 1 / 2) / 2^shift, below 1 / (2 run) once 2^shift > 256 run.
linear_form linear_form_for(const stretch_table& table, std::int64_t origin, std::int64_t rise,
                            std::int64_t run) {
  linear_form form;
  if (run < 0) {
    rise = -rise;
    run = -run;
  }
  // Beyond these the shift or the sums pass 32 bits, and the stretch maps
  // nearly every level alike: the table does.
  constexpr std::int64_t most = std::int64_t{1} << 20;
  constexpr std::int64_t most_rise = std::int64_t{1} << 10;
  if (run == 0 || run > most || rise > most_rise || rise < -most_rise || origin > most ||
      origin < -most) {
    return form;
  }
  int shift = 0;
  while ((std::int64_t{1} << shift) <= 256 * run) ++shift;
  const std::int64_t scale = std::int64_t{1} << shift;
  const std::int64_t slope = round_div(rise * scale, run);
  const std::int64_t offset = round_div((1 - 2 * origin * rise) * scale, 2 * run);
  const std::int64_t first = offset;
  const std::int64_t last = 255 * slope + offset;
  if (shift > 31 || std::max(first, last) >= int32_limit || std::min(first, last) < -int32_limit) {
    return form;
  }
  form.slope = static_cast<std::int32_t>(slope);
  form.offset = static_cast<std::int32_t>(offset);
  form.shift = shift;
  form.low = *std::min_element(table.out, table.out + 256);
  form.high = *std::max_element(table.out, table.out + 256);
  for (int v = 0; v < 256; ++v) {
    if (linear_level(form, static_cast<std::uint8_t>(v)) != table.out[v]) return form;
  }
  form.exact = true;
  return form;
}

std::uint8_t linear_level(const linear_form& form, std::uint8_t v) {
  // The kernels' sum wraps in 32 bits; linear_form_for keeps it from doing so.
  const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) *
                                                 static_cast<std::uint32_t>(form.slope) +
                                             static_cast<std::uint32_t>(form.offset));
  const std::int32_t level = sum >> form.shift;
  return static_cast<std::uint8_t>(std::clamp<std::int32_t>(level, form.low, form.high));
}

}  // namespace rawstretch
