// SPDX-License-Identifier: MIT
// One whole run of the tool: the dialogue, the files and the pass.
#ifndef RAWSTRETCH_STRETCH_RUN_H
#define RAWSTRETCH_STRETCH_RUN_H

#include <cstdio>

namespace rawstretch {

// Holds the dialogue, then stretches the input into the output. Returns only
// when every byte is written; otherwise throws failure. The output is never
// the input, a standard stream or a terminal, and keeps its contents until
// every answer is valid. An input that is the answer stream (/dev/stdin)
// starts right after the last answer.
void run_stretch(std::FILE* answers, std::FILE* console);

}  // namespace rawstretch

#endif
