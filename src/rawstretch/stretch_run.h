// SPDX-License-Identifier: MIT
// One whole run of the tool: the dialogue, the files and the pass.
#ifndef RAWSTRETCH_STRETCH_RUN_H
#define RAWSTRETCH_STRETCH_RUN_H

#include <cstdio>

namespace rawstretch {

// Holds the dialogue on `answers` and `console`, then stretches the input
// image into the output file. Returns only when every byte reached the
// output file and the console; otherwise throws failure (a stop ends the
// process from its handler). The output is never the input, a standard
// stream or a terminal, and an existing one keeps its contents until every
// answer is valid; a run that stops before its pass removes an output it
// created. An input that is the answer stream itself (/dev/stdin) starts
// right after the byte that ends the last answer.
void run_stretch(std::FILE* answers, std::FILE* console);

}  // namespace rawstretch

#endif
