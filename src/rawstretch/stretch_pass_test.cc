// SPDX-License-Identifier: MIT
#include "stretch_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "process_id.h"
#include "quote.h"

namespace rawstretch {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class StretchPassTest : public testing::Test {
 protected:
  void SetUp() override {
    // Named for the process, so that runs side by side never share it.
    const int process = test::process_id();
    dir_ =
        fs::temp_directory_path() / ("rawstretch-pass-" + std::to_string(process) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

// The file is cut shorter after it was opened, as when another program
// truncates it during the run: the pass fails, naming the change, and only
// whole, correctly mapped lines remain, also where parts of a long line that
// the file's size vouched for had already been written.
TEST_F(StretchPassTest, InputThatShrinksFailsAndLeavesOnlyWholeLines) {
  const stretch_table table = make_stretch_table(build_level_table(), {50, 100});
  struct shrink_case {
    std::int32_t line_length;
    std::size_t original;
    std::size_t cut_to;
    const char* consequence;  // what the message adds about the output
  };
  // Cuts inside the first block, beyond it, on a line end and to nothing;
  // then lines longer than a block cut inside a line and on a line end.
  // The message always says how many whole lines the output holds.
  for (const shrink_case c :
       {shrink_case{1000, 300000, 270500, " holds 270 whole lines (no cut was needed)"},
        shrink_case{1000, 600000, 123456, " holds 123 whole lines (no cut was needed)"},
        shrink_case{1000, 600000, 400000, " holds 400 whole lines (no cut was needed)"},
        shrink_case{1000, 5000, 0, " holds 0 whole lines (no cut was needed)"},
        // Parts of the third line went out before the cut was found.
        shrink_case{300000, 1200000, 450000, " cut back to 1 whole line"},
        shrink_case{300000, 1200000, 600000, " holds 2 whole lines (no cut was needed)"}}) {
    SCOPED_TRACE(std::to_string(c.line_length) + ": " + std::to_string(c.original) + " cut to " +
                 std::to_string(c.cut_to));
    const fs::path in_path = dir_ / "in.raw";
    const fs::path out_path = dir_ / "out.raw";
    std::vector<std::uint8_t> data(c.original);
    for (std::size_t j = 0; j < data.size(); ++j)
      data[j] = static_cast<std::uint8_t>(j * 37 + j / 999);
    std::ofstream(in_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));

    {
      input_file in(in_path.string());
      ASSERT_EQ(in.size(), c.original);
      fs::resize_file(in_path, c.cut_to);
      output_file out(out_path.string(), in);
      out.start();
      std::FILE* console = std::tmpfile();
      progress_writer progress(console);
      try {
        stretch_pass(in, out, c.line_length, table, progress);
        ADD_FAILURE() << "no failure";
      } catch (const failure& f) {
        EXPECT_EQ(f.status(), exit_io_error);
        EXPECT_EQ(f.message(), "input file " + quoted(in_path.string()) +
                                   ": changed size while it was read; output file " +
                                   quoted(out_path.string()) + c.consequence);
      }
      out.close();
      (void)std::fclose(console);
    }

    const std::size_t whole = c.cut_to / static_cast<std::size_t>(c.line_length) *
                              static_cast<std::size_t>(c.line_length);
    std::vector<std::uint8_t> expected(data.begin(), data.begin() + static_cast<long>(whole));
    map_line(expected.data(), expected.data(), expected.size(), table);
    EXPECT_EQ(read_bytes(out_path), expected);
  }
}

// An input that serves `served` bytes, then, before its next read fails,
// has `stored` bytes more put in the output file: what a write that fails
// after storing part of its bytes (a full disk on Windows) leaves in the
// file, unseen by the count of the writes that reported success.
class input_failing_after_a_stored_part final : public input_source {
 public:
  input_failing_after_a_stored_part(std::vector<std::uint8_t> served, fs::path output,
                                    std::vector<std::uint8_t> stored)
      : served_(std::move(served)), output_(std::move(output)), stored_(std::move(stored)) {}
  const std::string& name() const override { return name_; }
  bool is_regular() const override { return false; }
  std::uint64_t size() const override { return 0; }
  std::uint64_t size_now() const override { return 0; }
  std::size_t read_some(std::uint8_t* buffer, std::size_t capacity) override {
    if (!done_) {
      done_ = true;
      const std::size_t n = std::min(served_.size(), capacity);
      std::copy_n(served_.begin(), n, buffer);
      return n;
    }
    std::ofstream out(output_, std::ios::binary | std::ios::app);
    if (!out.write(reinterpret_cast<const char*>(stored_.data()),
                   static_cast<std::streamsize>(stored_.size()))
             .flush()) {
      throw std::runtime_error("cannot write to the output file");
    }
    throw io_failure("error reading input file 'in.raw'", EIO);
  }
  std::optional<std::uint64_t> skip_rest(std::uint8_t*, std::size_t) override { return 0; }

 private:
  std::vector<std::uint8_t> served_;
  fs::path output_;
  std::vector<std::uint8_t> stored_;
  std::string name_ = "in.raw";
  bool done_ = false;
};

// After a failure the output is cut back to the whole lines the file holds,
// counted from its size, never from what the writes reported.
TEST_F(StretchPassTest, FailureCutsTheOutputBackFromWhatTheFileHolds) {
  const stretch_table table = make_stretch_table(build_level_table(), {50, 100});
  std::vector<std::uint8_t> data(500);
  for (std::size_t j = 0; j < data.size(); ++j) data[j] = static_cast<std::uint8_t>(j * 37);
  std::vector<std::uint8_t> mapped = data;
  map_line(mapped.data(), mapped.data(), mapped.size(), table);
  const struct {
    std::size_t stored;       // bytes of the next lines stored beyond those reported
    const char* consequence;  // what the message adds about the output
  } rows[] = {{50, " cut back to 3 whole lines"},
              {100, " holds 4 whole lines (no cut was needed)"},
              {150, " cut back to 4 whole lines"},
              {0, " holds 3 whole lines (no cut was needed)"}};
  const fs::path out_path = dir_ / "out.raw";
  std::ofstream(dir_ / "in.raw", std::ios::binary) << "x";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.stored);
    // An existing output: Windows lets the test open it a second time, which
    // a file the run made, open with the right to remove it, would refuse.
    std::ofstream(out_path, std::ios::binary) << "old contents";
    {
      input_file placeholder((dir_ / "in.raw").string());
      output_file out(out_path.string(), placeholder);
      out.start();
      input_failing_after_a_stored_part in(
          {data.begin(), data.begin() + 300}, out_path,
          {mapped.begin() + 300, mapped.begin() + 300 + static_cast<std::ptrdiff_t>(row.stored)});
      std::FILE* console = std::tmpfile();
      progress_writer progress(console);
      try {
        stretch_pass(in, out, 100, table, progress);
        ADD_FAILURE() << "no failure";
      } catch (const failure& f) {
        EXPECT_EQ(f.status(), exit_io_error);
        EXPECT_EQ(f.message(),
                  "error reading input file 'in.raw': " + std::string(std::strerror(EIO)) +
                      "; output file " + quoted(out_path.string()) + row.consequence);
      }
      out.close();
      (void)std::fclose(console);
    }
    const auto kept = static_cast<std::ptrdiff_t>((300 + row.stored) / 100 * 100);
    EXPECT_EQ(read_bytes(out_path),
              std::vector<std::uint8_t>(mapped.begin(), mapped.begin() + kept));
    fs::remove(out_path);
  }
}

}  // namespace
}  // namespace rawstretch
