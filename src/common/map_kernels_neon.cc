// SPDX-License-Identifier: MIT
#include "map_kernels_neon.h"

#if RAWSTRETCH_NEON

#include <arm_neon.h>

#include "map_scalar.h"

namespace rawstretch {

namespace {

// tbl looks up 64 entries and yields 0 for an index of 64 or more; tbx leaves
// such lanes as they were. Each further quarter is looked up with the index
// lowered by 64 more, which wraps the earlier levels out of range.
struct quarters {
  uint8x16x4_t q[4];
};

inline uint8x16_t lookup16(const quarters& t, uint8x16_t v) {
  const uint8x16_t step = vdupq_n_u8(64);
  const uint8x16_t v1 = vsubq_u8(v, step);
  const uint8x16_t v2 = vsubq_u8(v1, step);
  const uint8x16_t v3 = vsubq_u8(v2, step);
  uint8x16_t r = vqtbl4q_u8(t.q[0], v);
  r = vqtbx4q_u8(r, t.q[1], v1);
  r = vqtbx4q_u8(r, t.q[2], v2);
  return vqtbx4q_u8(r, t.q[3], v3);
}

}  // namespace

void map_neon(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
              const stretch_table& table) {
  quarters t;
  for (std::size_t i = 0; i < 4; ++i) t.q[i] = vld1q_u8_x4(table.out + 64 * i);
  std::size_t j = 0;
  // Four independent vectors per step keep the table lookups in flight.
  for (; j + 64 <= count; j += 64) {
    const uint8x16x4_t v = vld1q_u8_x4(in + j);
    uint8x16x4_t r;
    r.val[0] = lookup16(t, v.val[0]);
    r.val[1] = lookup16(t, v.val[1]);
    r.val[2] = lookup16(t, v.val[2]);
    r.val[3] = lookup16(t, v.val[3]);
    vst1q_u8_x4(out + j, r);
  }
  for (; j + 16 <= count; j += 16) vst1q_u8(out + j, lookup16(t, vld1q_u8(in + j)));
  map_scalar(in + j, out + j, count - j, table);
}

}  // namespace rawstretch

#endif
