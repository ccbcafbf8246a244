/*
 * Checks stretch_pass against an input file that loses bytes between being opened and being read.
 * Each case writes a patterned input, opens it, shortens it, runs the pass and compares the output
 * with the surviving full lines mapped separately through map_line. The fixture gives the test its
 * own directory under the temporary path and removes it afterwards.
 */
#include "stretch_pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
    dir_ = fs::temp_directory_path() /
           ("rawstretch-pass-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) +
            "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

// The file is cut shorter after its size was taken, as when another program
// truncates it during the run: only whole, correctly mapped lines may remain.
TEST_F(StretchPassTest, InputThatShrinksLeavesOnlyWholeLines) {
  constexpr std::int32_t line_length = 1000;
  const stretch_table table = make_stretch_table(build_level_table(), {50, 100});
  struct shrink_case {
    std::size_t original;
    std::size_t cut_to;
  };
  // Cuts inside the first block, beyond it, on a line boundary and to nothing.
  for (const shrink_case c : {shrink_case{300000, 270500}, shrink_case{600000, 123456},
                              shrink_case{600000, 400000}, shrink_case{5000, 0}}) {
    SCOPED_TRACE(std::to_string(c.original) + " cut to " + std::to_string(c.cut_to));
    const fs::path in_path = dir_ / "in.raw";
    // Later cases reuse this path, so the last one must end empty even though the case before it
    // left 400000 bytes here.
    const fs::path out_path = dir_ / "out.raw";
    std::vector<std::uint8_t> data(c.original);
    for (std::size_t j = 0; j < data.size(); ++j)
      data[j] = static_cast<std::uint8_t>(j * 37 + j / 999);
    // The temporary stream closes at the end of this statement, so all bytes are in the file
    // before input_file opens it.
    std::ofstream(in_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));

    {
      input_file in(in_path.string());
      ASSERT_EQ(in.size(), c.original);
      fs::resize_file(in_path, c.cut_to);
      output_file out(out_path.string(), in);
      std::FILE* console = std::tmpfile();
      progress_writer progress(console, false);
      stretch_pass(in, out, line_length, table, progress);
      out.close();
      (void)std::fclose(console);
    }

    // Integer division drops the partial line: 270500 / 1000 * 1000 gives 270000, and a cut to 0
    // expects no bytes.
    const std::size_t whole = c.cut_to / line_length * line_length;
    std::vector<std::uint8_t> expected(data.begin(), data.begin() + static_cast<long>(whole));
    map_line(expected.data(), expected.data(), expected.size(), table);
    EXPECT_EQ(read_bytes(out_path), expected);
  }
}

}  // namespace
}  // namespace rawstretch
