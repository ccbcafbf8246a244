// SPDX-License-Identifier: MIT
// The console dialogue: prompts on the console, answers as white-space-
// separated words from the answer stream (typed, or redirected from a file).
#ifndef RAWSTRETCH_DIALOGUE_H
#define RAWSTRETCH_DIALOGUE_H

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace rawstretch {

// Writes a prompt exactly as given and flushes it, so it is visible before the
// answer is awaited. Throws failure if the console cannot be written.
void write_prompt(std::FILE* console, const char* prompt);

// Skips white space, then returns every character up to the next white space
// (or end of input). Returns nothing when the input ends before a word starts.
// Throws failure on a read error.
std::optional<std::string> read_word(std::FILE* answers);

// Reads the answer called `what` (used in messages) as a word. Throws failure
// if the input has ended or the word holds a NUL byte.
std::string read_word_answer(std::FILE* answers, const std::string& what);

// Reads the answer called `what` as a 32-bit decimal integer, no smaller than
// `minimum`. Throws failure if the input has ended or the word is not such a
// number.
std::int32_t read_integer_answer(std::FILE* answers, const std::string& what, std::int32_t minimum);

}  // namespace rawstretch

#endif
