// SPDX-License-Identifier: MIT
#include <unistd.h>

#include "process_id.h"

namespace rawstretch {
namespace test {

int process_id() { return static_cast<int>(getpid()); }

}  // namespace test
}  // namespace rawstretch
