// SPDX-License-Identifier: MIT
#include "stretch_run.h"

#include <cerrno>
#include <optional>

#include "dialogue.h"
#include "failure.h"
#include "interruption.h"
#include "level_mapping.h"
#include "quote.h"
#include "raw_files.h"
#include "stretch_pass.h"

namespace rawstretch {

namespace {

// When the input is the stream the answers came on, its image follows them.
// A pipe or terminal simply goes on where the answers stopped; a regular
// file opened again by name starts at its beginning, and is moved to where
// the answers ended.
void start_after_answers(input_file& input, std::FILE* answers) {
  if (!input.is_regular() || !input.identity() ||
      !(identity_of_stream(answers) == input.identity())) {
    return;
  }
  const std::optional<std::uint64_t> end_of_answers = position_of_stream(answers);
  if (!end_of_answers) {
    throw answer_failure("input file " + quoted(input.name()),
                         "is the standard input, but where the answers end in it is unknown");
  }
  input.start_at(*end_of_answers);
}

// An output that is the file the answers come from or the prompts go to
// would destroy the answers, or have the prompts written into the image.
void check_output_is_not_a_console_stream(const output_file& output, std::FILE* answers,
                                          std::FILE* console) {
  if (!output.is_regular() || !output.identity()) return;
  if (identity_of_stream(answers) == output.identity()) {
    throw answer_failure(
        "output file " + quoted(output.name()),
        "is the standard input, which holds the answers; refusing to overwrite it");
  }
  if (identity_of_stream(console) == output.identity()) {
    throw answer_failure("output file " + quoted(output.name()),
                         "is the standard output, where the prompts go; refusing to write the "
                         "image into it");
  }
}

}  // namespace

void run_stretch(std::FILE* answers_stream, std::FILE* console) {
  catch_stop_signals();
  const level_table levels = build_level_table();

  answer_reader answers(answers_stream);
  const run_settings settings = ask_files(answers, console);
  input_file input(settings.input_name);
  output_file output(settings.output_name, input);
  check_output_is_not_a_console_stream(output, answers_stream, console);
  const stretch_bounds bounds = ask_bounds(answers, console);
  // Only now, with every answer valid, is an existing output emptied.
  output.start();
  start_after_answers(input, answers_stream);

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
