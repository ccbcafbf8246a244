// SPDX-License-Identifier: MIT
// The arithmetic form of a stretch table (see linear_form), found from the
// line the table follows and checked against every entry.
#ifndef RAWSTRETCH_MAP_LINEAR_H
#define RAWSTRETCH_MAP_LINEAR_H

#include <cstdint>

#include "stretch_table.h"

namespace rawstretch {

// A form that gives floor((v - origin) * rise / run) for v in 0..255, held
// within the least and the most entry of table.out, where 32-bit sums can
// hold it; `exact` only where it then gives table.out[v] for every v.
// run != 0, any origin, rise and run: beyond |origin| and |run| of 2^20
// and |rise| of 2^10 there is no form.
linear_form linear_form_for(const stretch_table& table, std::int64_t origin, std::int64_t rise,
                            std::int64_t run);

// What `form` gives for v, computed as the vector kernels do.
std::uint8_t linear_level(const linear_form& form, std::uint8_t v);

}  // namespace rawstretch

#endif
