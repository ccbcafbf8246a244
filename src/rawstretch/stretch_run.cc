// SPDX-License-Identifier: MIT
#include "stretch_run.h"

#include <cerrno>

#include "console_text.h"
#include "dialogue.h"
#include "failure.h"
#include "level_mapping.h"
#include "raw_files.h"
#include "stretch_pass.h"

namespace rawstretch {

void run_stretch(std::FILE* answers, std::FILE* console) {
  const level_table levels = build_level_table();

  run_settings settings;
  write_prompt(console, " Input file name: ");
  settings.input_name = name_from_bytes(read_word_answer(answers, "input file name"));
  write_prompt(console, " Input file line length, pixels: ");
  settings.line_length = read_integer_answer(answers, "line length", 0);
  write_prompt(console, " Output file name: ");
  settings.output_name = name_from_bytes(read_word_answer(answers, "output file name"));

  input_file input(settings.input_name);
  output_file output(settings.output_name, input);

  write_prompt(console, " Enter the low and high histogram values: ");
  stretch_bounds bounds{};
  bounds.low = read_integer_answer(answers, "low histogram value", INT32_MIN);
  bounds.high = read_integer_answer(answers, "high histogram value", INT32_MIN);

  const stretch_table table = make_stretch_table(levels, bounds);
  progress_writer progress(console);
  stretch_pass(input, output, settings.line_length, table, progress);
  output.close();

  errno = 0;
  if (std::fflush(console) == EOF || std::ferror(console) != 0) {
    const int error = errno != 0 ? errno : EIO;
    throw io_failure("standard output", error);
  }
}

}  // namespace rawstretch
