// SPDX-License-Identifier: MIT
// The test process's id, which names the tests' own files and folders so
// that runs side by side (two build folders) never share them.
#ifndef RAWSTRETCH_PROCESS_ID_H
#define RAWSTRETCH_PROCESS_ID_H

namespace rawstretch {
namespace test {

int process_id();

}  // namespace test
}  // namespace rawstretch

#endif
