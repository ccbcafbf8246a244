// SPDX-License-Identifier: MIT
// libFuzzer target: drives whole runs from fuzzed bytes.
//
// Input layout: byte 0 picks the output file (a new file, an existing one,
// the input itself, or one in a missing folder); then, up to the first NUL
// byte, the line-length answer (white space in it is replaced, so that it
// stays one answer and the fuzzer cannot choose file names); then, up to the
// next NUL, the text from which the bounds are read; the rest is the image.
// Every run happens in a private temporary folder.
//
// Checked after every run: no crash, leak or undefined behaviour (the
// sanitizers), the input never changes, and a successful run leaves an
// output of whole lines whose bytes all lie in 1..254.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dialogue.h"
#include "failure.h"
#include "numbers.h"
#include "stretch_run.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_bytes(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string take_until_nul(const std::uint8_t*& data, const std::uint8_t* end) {
  const std::uint8_t* stop = data;
  while (stop != end && *stop != 0) ++stop;
  std::string text(data, stop);
  data = stop == end ? end : stop + 1;
  return text;
}

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "stretch_fuzz: %s\n", why);
  std::abort();
}

fs::path working_folder;

void remove_working_folder() {
  std::error_code ignored;
  fs::remove_all(working_folder, ignored);
}

int initialize() {
  std::string folder = (fs::temp_directory_path() / "rawstretch-fuzz-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) {
    fail("cannot make a working folder");
  }
  working_folder = folder;
  std::atexit(remove_working_folder);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return initialize(); }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t* end = data + size;
  static const char* const outputs[] = {"out.raw", "old.raw", "in.raw", "missing/out.raw"};
  const char* output = outputs[data[0] % 4];
  ++data;
  std::string length_word = take_until_nul(data, end);
  for (char& c : length_word) {
    if (std::strchr(" \t\n\v\f\r", c) != nullptr) c = '_';
  }
  const std::string bounds_text = take_until_nul(data, end);
  const std::vector<std::uint8_t> image(data, end);

  fs::remove("out.raw");
  std::ofstream("in.raw", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  std::ofstream("old.raw", std::ios::binary) << "old contents";

  const std::string answers_text = "in.raw " + length_word + " " + output + " " + bounds_text;
  std::FILE* answers = std::tmpfile();
  std::FILE* console = std::tmpfile();
  if (answers == nullptr || console == nullptr) fail("cannot make temporary files");
  std::fwrite(answers_text.data(), 1, answers_text.size(), answers);
  std::rewind(answers);

  bool succeeded = true;
  bool bad_answer = false;
  try {
    rawstretch::run_stretch(answers, console);
  } catch (const rawstretch::failure& f) {
    succeeded = false;
    bad_answer = f.status() == rawstretch::exit_bad_answer;
  }
  std::fclose(answers);
  std::fclose(console);

  if (read_bytes("in.raw") != image) fail("the input file changed");
  // A run refused over its answers never reaches its pass: an existing
  // output keeps its contents and a new one is not left behind.
  if (bad_answer) {
    const std::vector<std::uint8_t> old = read_bytes("old.raw");
    if (std::string(old.begin(), old.end()) != "old contents") fail("a refused run changed a file");
    if (fs::exists("out.raw")) fail("a refused run left an output behind");
  }
  if (succeeded) {
    const std::vector<std::uint8_t> out = read_bytes(output);
    const std::optional<std::int32_t> length = rawstretch::parse_int32(length_word);
    if (!length) fail("a run succeeded with a malformed line length");
    if (*length > 0 && out.size() % static_cast<std::size_t>(*length) != 0) {
      fail("the output is not a whole number of lines");
    }
    if (out.size() > image.size()) fail("the output is longer than the input");
    for (std::uint8_t b : out) {
      if (b == 0 || b == 255) fail("an output byte is 0 or 255");
    }
  }
  return 0;
}
