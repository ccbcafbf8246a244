// SPDX-License-Identifier: MIT
// What a coarse picture saves: the bytes and the time to make and encode
// one frame's picture of 1280 x 800 screen pixels (fitted from a textured
// 4096 x 2560 image, with and without the clipping overlay) for kitty
// (PNG), iTerm2 and sixel, in full and in coarse blocks of 2, 4 and 8
// pixels, each against the full picture in the same run.
// Usage: coarse_bench [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "coarse_picture.h"
#include "iterm_image.h"
#include "kitty_image.h"
#include "level_mapping.h"
#include "picture_fit.h"
#include "sixel_image.h"

namespace {

using bench::median;
using bench::milliseconds;

// Bands, a slope and fine texture, stretched from 90..149 to the full
// range, as graphics_bench's; with `overlay`, the pixels the bounds clip
// marked.
rawstretch::grey_picture make_image(std::size_t width, std::size_t height, bool overlay) {
  std::vector<std::uint8_t> raw(width * height);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    raw[i] = static_cast<std::uint8_t>(90 + ((i % width) / 7 + (i / width) / 5 + i % 13) % 60);
  }
  const rawstretch::stretch_table table =
      rawstretch::make_stretch_table(rawstretch::build_level_table(), {100, 140});
  rawstretch::grey_picture picture = rawstretch::blank_picture(width, height);
  rawstretch::map_line(raw.data(), picture.levels.data(), raw.size(), table);
  if (overlay) {
    picture.overlay.resize(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
      picture.overlay[i] = raw[i] <= 100   ? rawstretch::overlay_class::clipped_low
                           : raw[i] >= 140 ? rawstretch::overlay_class::clipped_high
                                           : rawstretch::overlay_class::none;
    }
  }
  return picture;
}

void encode(std::string& out, const rawstretch::grey_picture& picture, int protocol) {
  if (protocol == 0)
    rawstretch::append_kitty_image(out, picture, {1, 1, rawstretch::kitty_payload::png});
  if (protocol == 1) rawstretch::append_iterm_image(out, picture);
  if (protocol == 2) rawstretch::append_sixel_image(out, picture, {256});
}

}  // namespace

int main(int argc, char** argv) {
  const long asked = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 11;
  const int rounds = static_cast<int>(std::clamp(asked, 1L, 10000L));
  const char* const protocols[] = {"kitty PNG", "iTerm2", "sixel 256"};
  const std::size_t blocks[] = {1, 2, 4, 8};
  std::printf("%-28s %6s %10s %8s %8s %8s\n", "picture", "block", "bytes", "bytes/1", "ms", "ms/1");
  for (const bool overlay : {false, true}) {
    const rawstretch::grey_picture frame =
        rawstretch::fit_picture(make_image(4096, 2560, overlay), 1280, 800);
    for (int protocol = 0; protocol < 3; ++protocol) {
      std::vector<std::vector<double>> times(std::size(blocks));
      std::vector<std::size_t> bytes(std::size(blocks));
      rawstretch::grey_picture coarse;
      std::string out;
      // Alternated, so that a busy moment falls on every block size alike.
      for (int r = 0; r < rounds; ++r) {
        for (std::size_t b = 0; b < std::size(blocks); ++b) {
          out.clear();
          times[b].push_back(milliseconds([&] {
            if (blocks[b] == 1) {
              encode(out, frame, protocol);
            } else {
              rawstretch::make_coarse_picture(frame, blocks[b], coarse);
              encode(out, coarse, protocol);
            }
          }));
          bytes[b] = out.size();
        }
      }
      const double full_time = median(times[0]);
      for (std::size_t b = 0; b < std::size(blocks); ++b) {
        const std::string name = std::string(protocols[protocol]) + (overlay ? ", overlay" : "");
        std::printf("%-28s %6zu %10zu %8.2f %8.2f %8.2f\n", name.c_str(), blocks[b], bytes[b],
                    static_cast<double>(bytes[b]) / static_cast<double>(bytes[0]), median(times[b]),
                    median(times[b]) / full_time);
      }
    }
  }
  return 0;
}
