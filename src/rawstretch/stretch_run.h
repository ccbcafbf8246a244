// SPDX-License-Identifier: MIT
// One whole run of the tool: the dialogue, the files and the pass.
#ifndef RAWSTRETCH_STRETCH_RUN_H
#define RAWSTRETCH_STRETCH_RUN_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace rawstretch {

// The answers of the dialogue that decide the files and their layout.
struct run_settings {
  std::string input_name;
  std::int32_t line_length = 0;
  std::string output_name;
};

// Holds the dialogue on `answers` and `console`, then stretches the input
// image into the output file. Returns normally only when every byte reached the output
// file and the console; otherwise throws failure. The input file is opened
// before the output file is created, and the output is never the input.
void run_stretch(std::FILE* answers, std::FILE* console);

}  // namespace rawstretch

#endif
