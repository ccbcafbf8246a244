// SPDX-License-Identifier: MIT
#include "stretch_run.h"

#include <optional>
#include <string>

#include "console.h"
#include "dialogue.h"
#include "failure.h"
#include "file_system.h"
#include "level_mapping.h"
#include "quote.h"
#include "raw_files.h"
#include "stop.h"
#include "stretch_pass.h"

namespace rawstretch {

namespace {

// When the input is the answers' stream, its image follows them: a regular
// file opened again by name is moved to where the answers ended (a pipe or
// terminal goes on by itself).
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

// An output that is a standard stream would overwrite the answers, take in
// the prompts or lose the messages; only /dev/null may be both. Where
// `is_stream` cannot tell, the output is refused as maybe the stream.
template <typename IsStream>
void check_output_is_not_a_console_stream(const std::string& name, IsStream is_stream,
                                          std::FILE* answers, std::FILE* console) {
  const struct {
    std::FILE* stream;
    const char* what;
    const char* refusal;
  } streams[] = {
      {answers, "the standard input, which holds the answers", "refusing to overwrite it"},
      {console, "the standard output, where the prompts go", "refusing to write the image into it"},
      {stderr, "the standard error, where messages go", "refusing to write the image into it"},
  };
  for (const auto& s : streams) {
    const same_file verdict = is_stream(s.stream);
    if (verdict == same_file::no || is_null_device(s.stream)) continue;
    const std::string why =
        verdict == same_file::yes
            ? std::string("is ") + s.what
            : std::string("may be ") + s.what + " (the system did not fully identify that stream)";
    throw answer_failure("output file " + quoted(name), why + "; " + s.refusal);
  }
}

}  // namespace

void run_stretch(std::FILE* answers_stream, std::FILE* console) {
  catch_stop_signals();
  const level_table levels = build_level_table();

  answer_reader answers(answers_stream);
  const run_settings settings = ask_files(answers, console);
  check_output_is_not_input_pipe(settings.input_name, settings.output_name);
  input_file input(settings.input_name);
  // Checked by name before opening, which may wait (a named pipe) or fail (a
  // socket; on Windows, a file that cmd redirected a stream to, which it
  // holds against other writers); and again once open, where a name does not
  // identify the file (a Windows pipe or device).
  const std::optional<file_identity> by_name = identity_of_name(settings.output_name);
  check_output_is_not_a_console_stream(
      settings.output_name,
      [&by_name](std::FILE* stream) {
        return by_name && identity_of_stream(stream) == by_name ? same_file::yes : same_file::no;
      },
      answers_stream, console);
  output_file output(settings.output_name, input);
  check_output_is_not_a_console_stream(
      settings.output_name, [&output](std::FILE* stream) { return output.is_stream(stream); },
      answers_stream, console);
  // The image's bytes would act on a terminal (/dev/tty, CON) as escapes.
  if (output.is_terminal()) {
    throw answer_failure(
        "output file " + quoted(settings.output_name),
        std::string("is a ") + terminal_word + "; refusing to write the image to it");
  }
  const stretch_bounds bounds = ask_bounds(answers, console, &settings.output);
  start_after_answers(input, answers_stream);
  // Emptied only once every answer is valid and the input in place.
  output.start();

  const stretch_table table = make_stretch_table(levels, bounds);
  progress_writer progress(console);
  stretch_pass(input, output, settings.line_length, table, progress);
  output.close();
}

}  // namespace rawstretch
