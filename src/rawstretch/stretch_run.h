// SPDX-License-Identifier: MIT
// One whole run of the tool: the dialogue, the files and the pass.
#ifndef RAWSTRETCH_STRETCH_RUN_H
#define RAWSTRETCH_STRETCH_RUN_H

#include <cstdio>

namespace rawstretch {

// Holds the dialogue on `answers` and `console`, then stretches the input
// image into the output file. Returns normally only when every byte reached
// the output file and the console; otherwise throws failure (a stop signal
// ends the process from its handler). The input file is opened before the output file, the
// output is never the input, and an existing output keeps its contents until
// the bounds have been read: a run that stops before its pass leaves it as
// it was, and removes an output file that it created.
//
// An input that is the answer stream itself (/dev/stdin) starts right after
// the white-space byte that ends the last answer.
void run_stretch(std::FILE* answers, std::FILE* console);

}  // namespace rawstretch

#endif
