// SPDX-License-Identifier: MIT
// Test-only: shows one picture at its terminal with one of the terminal
// graphics protocols, for tests/graphics_terminal_test.py to read back from
// a screenshot; or asks the terminal what graphics it has.
//
//   graphics_show show PROTOCOL RAW LINE_LENGTH AREA_WIDTH AREA_HEIGHT STATUS
//                 [--registers N] [--clip LOW HIGH]
//     PROTOCOL: kitty (PNG), kitty-rgb, kitty-rgbz, iterm, sixel.
//     The raw file's bytes are the levels; --clip marks the pixels at or
//     below LOW as clipped low, at or above HIGH as clipped high. The
//     picture is fitted into AREA_WIDTH x AREA_HEIGHT screen pixels and
//     drawn at the top left of a cleared screen, the cursor hidden; then
//     STATUS holds "drawn". The first key erases it (kitty: the image
//     deleted; else the screen cleared): STATUS then holds "erased". The
//     next key, or 300 s, ends the program.
//   graphics_show query STATUS
//     Writes the graphics queries, reads the replies for at most 2 s, and
//     writes to STATUS the replies in hex, what they say, and the protocol
//     chosen with this environment.
// POSIX only: it sets the terminal's modes itself.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "iterm_image.h"
#include "kitty_image.h"
#include "picture_fit.h"
#include "picture_graphics.h"
#include "sixel_image.h"
#include "terminal_hints.h"
#include "terminal_replies.h"

namespace {

std::runtime_error failed(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

void write_all(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw failed("writing to the terminal");
    done += static_cast<std::size_t>(n);
  }
}

// Written whole under another name, then renamed, so that a reader never
// sees half of it.
void write_status(const std::string& path, const std::string& text) {
  const std::string part = path + ".part";
  {
    std::ofstream out(part, std::ios::binary);
    out << text;
    out.close();
    if (!out) throw failed("writing " + part);
  }
  if (std::rename(part.c_str(), path.c_str()) != 0) throw failed("renaming " + part);
}

// Raw mode without echo while it lives; the modes put back after.
class raw_terminal {
 public:
  raw_terminal() {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) throw failed("reading the terminal's modes");
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) throw failed("setting the terminal's modes");
  }
  raw_terminal(const raw_terminal&) = delete;
  raw_terminal& operator=(const raw_terminal&) = delete;
  ~raw_terminal() { tcsetattr(STDIN_FILENO, TCSANOW, &saved_); }

 private:
  termios saved_{};
};

// Reads what the terminal sends within `milliseconds`; empty at the end.
std::string read_within(int milliseconds) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  const int ready = ::poll(&p, 1, milliseconds);
  if (ready < 0 && errno != EINTR) throw failed("waiting for the terminal");
  if (ready <= 0) return {};
  char buffer[4096];
  const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n < 0 && errno != EINTR) throw failed("reading the terminal");
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

std::size_t number(const char* text) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (*text == '\0' || *end != '\0') throw std::runtime_error(std::string("not a number: ") + text);
  return value;
}

int show(int argc, char** argv) {
  if (argc < 8) throw std::runtime_error("show: too few arguments");
  const std::string protocol = argv[2];
  const std::size_t line_length = number(argv[4]);
  const std::size_t area_width = number(argv[5]);
  const std::size_t area_height = number(argv[6]);
  const std::string status = argv[7];
  int registers = rawstretch::default_sixel_registers;
  bool clip = false;
  std::size_t low = 0;
  std::size_t high = 255;
  for (int i = 8; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--registers" && i + 1 < argc) {
      registers = static_cast<int>(number(argv[++i]));
    } else if (option == "--clip" && i + 2 < argc) {
      clip = true;
      low = number(argv[++i]);
      high = number(argv[++i]);
    } else {
      throw std::runtime_error("unknown option " + option);
    }
  }
  std::ifstream in(argv[3], std::ios::binary);
  if (!in) throw failed(std::string("opening ") + argv[3]);
  const std::vector<std::uint8_t> raw((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
  if (in.bad() || line_length == 0 || raw.size() < line_length) {
    throw std::runtime_error(std::string("cannot read a picture from ") + argv[3]);
  }
  rawstretch::grey_picture image = rawstretch::blank_picture(line_length, raw.size() / line_length);
  std::copy(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(image.levels.size()),
            image.levels.begin());
  if (clip) {
    image.overlay.resize(image.levels.size());
    for (std::size_t i = 0; i < image.levels.size(); ++i) {
      image.overlay[i] = image.levels[i] <= low    ? rawstretch::overlay_class::clipped_low
                         : image.levels[i] >= high ? rawstretch::overlay_class::clipped_high
                                                   : rawstretch::overlay_class::none;
    }
  }
  const rawstretch::grey_picture picture = rawstretch::fit_picture(image, area_width, area_height);

  std::string out = "\x1b[?25l\x1b[2J\x1b[H";
  constexpr std::uint32_t id = 5;
  if (protocol == "kitty") {
    rawstretch::append_kitty_image(out, picture, {id, 1, rawstretch::kitty_payload::png});
  } else if (protocol == "kitty-rgb") {
    rawstretch::append_kitty_image(out, picture, {id, 1, rawstretch::kitty_payload::rgb});
  } else if (protocol == "kitty-rgbz") {
    rawstretch::append_kitty_image(out, picture, {id, 1, rawstretch::kitty_payload::rgb_deflated});
  } else if (protocol == "iterm") {
    rawstretch::append_iterm_image(out, picture);
  } else if (protocol == "sixel") {
    rawstretch::append_sixel_image(out, picture, {registers});
  } else {
    throw std::runtime_error("unknown protocol " + protocol);
  }
  const raw_terminal modes;
  write_all(out);
  write_status(status, "drawn\n");
  const auto wait_for_key = [] {
    for (int waited = 0; waited < 300; ++waited) {
      if (!read_within(1000).empty()) return;
    }
  };
  wait_for_key();
  write_all(protocol.compare(0, 5, "kitty") == 0 ? rawstretch::kitty_delete(id) : "\x1b[2J");
  write_status(status, "erased\n");
  wait_for_key();
  write_all("\x1b[?25h");
  return 0;
}

int query(int argc, char** argv) {
  if (argc < 3) throw std::runtime_error("query: no status file");
  const raw_terminal modes;
  write_all(rawstretch::graphics_queries());
  rawstretch::reply_reader reader;
  std::string all;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!reader.complete()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    const std::string bytes = read_within(static_cast<int>(left.count()));
    all += bytes;
    reader.add(bytes);
  }
  reader.finish();
  const rawstretch::terminal_replies& r = reader.replies();
  const rawstretch::terminal_hints& hints = rawstretch::environment_hints();
  std::string text = "replies ";
  for (const char c : all) {
    char hex[4];
    (void)std::snprintf(hex, sizeof hex, "%02x",
                        static_cast<unsigned>(static_cast<unsigned char>(c)));
    text += hex;
  }
  const auto size = [](const std::optional<rawstretch::pixel_size>& s) {
    return s ? std::to_string(s->width) + "x" + std::to_string(s->height) : std::string("-");
  };
  text += "\ncomplete " + std::to_string(reader.complete() ? 1 : 0);
  text += "\nkeys " + std::to_string(reader.take_keys().size());
  text += "\nsixel " + std::to_string(r.sixel ? 1 : 0);
  text += "\nkitty " + std::to_string(r.kitty_graphics ? 1 : 0);
  text += "\nregisters " + (r.colour_registers ? std::to_string(*r.colour_registers) : "-");
  text += "\ngeometry " + size(r.sixel_geometry);
  text += "\ncell " + size(r.cell_size);
  text += "\nwindow " + size(r.window_size);
  text += "\nversion " + r.version.value_or("-");
  text += "\nhint " + (hints.because.empty() ? std::string("-") : hints.because);
  text += std::string("\nprotocol ") +
          rawstretch::graphics_protocol_name(rawstretch::choose_graphics(hints, r)) + "\n";
  write_status(argv[2], text);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "show") return show(argc, argv);
    if (mode == "query") return query(argc, argv);
    (void)std::fprintf(stderr, "usage: graphics_show show|query ... (see its source)\n");
    return 2;
  } catch (const std::exception& e) {
    (void)std::fprintf(stderr, "graphics_show: %s\n", e.what());
    return 1;
  }
}
