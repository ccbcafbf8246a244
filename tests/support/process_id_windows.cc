// SPDX-License-Identifier: MIT
#include <process.h>

#include "process_id.h"

namespace rawstretch {
namespace test {

int process_id() { return _getpid(); }

}  // namespace test
}  // namespace rawstretch
