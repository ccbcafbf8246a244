// SPDX-License-Identifier: MIT
#include "graphics_test_support.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <random>

namespace rawstretch {
namespace test {

namespace {

// Makes repeatable noise as test input and turns encoder output back into values a test can
// compare. The noise makers seed an engine per call and pass it by reference to a shared filler,
// so further draws continue the same sequence. The decoders walk their input with an index, from
// one chunk, command or character to the next, and record non-fatal test failures, so a caller can
// still receive a partly filled result. A PNG's image data passes through the zlib reader here
// before its rows are unfiltered, while a kitty payload is left as text for the caller to decode.
// Nothing is kept between calls.
void fill_noise(std::mt19937& engine, std::vector<std::uint8_t>& bytes) {
  for (auto& b : bytes) b = static_cast<std::uint8_t>(engine() & 0xff);
}

}  // namespace

std::vector<std::uint8_t> noise_bytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::vector<std::uint8_t> bytes(size);
  fill_noise(engine, bytes);
  return bytes;
}

// The levels are drawn before the marks, so the same size and seed give the same levels with or
// without `overlay`. Without it, the overlay stays as blank_picture made it.
grey_picture noise(std::size_t width, std::size_t height, std::uint32_t seed, bool overlay) {
  std::mt19937 engine(seed);
  grey_picture p = blank_picture(width, height);
  fill_noise(engine, p.levels);
  if (overlay) {
    p.overlay.resize(p.levels.size());
    for (auto& mark : p.overlay) mark = static_cast<overlay_class>(engine() % 3);
  }
  return p;
}

std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::string text_of(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Inflates in pieces of 64 KiB until zlib reports something other than Z_OK. A stream cut short
// ends the loop too: once zlib can make no progress it returns Z_BUF_ERROR, which is recorded as a
// failure, and the bytes inflated so far are returned.
std::vector<std::uint8_t> inflate(const std::vector<std::uint8_t>& stream) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    ADD_FAILURE() << "inflateInit";
    return {};
  }
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> buffer(1 << 16);
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = buffer.data();
    z.avail_out = static_cast<uInt>(buffer.size());
    // The :: is needed: without it the name would find this namespace's own inflate, not zlib's.
    status = ::inflate(&z, Z_NO_FLUSH);
    // zlib leaves next_out just past the last byte it wrote, so only the filled part of the buffer
    // is taken.
    out.insert(out.end(), buffer.data(), z.next_out);
  }
  if (status != Z_STREAM_END) ADD_FAILURE() << "inflate: " << status;
  if (z.avail_in != 0) ADD_FAILURE() << z.avail_in << " bytes after the stream";
  inflateEnd(&z);
  return out;
}

// Turns each four characters into a 24-bit number and that into up to three bytes, one fewer for
// each '='. "TWE=" gives 0x4D6100 with one pad, so 0x4D and 0x61 are written.
std::vector<std::uint8_t> decode_base64(const std::string& text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> out;
  if (text.size() % 4 != 0) {
    ADD_FAILURE() << "base64 of " << text.size() << " characters";
    return out;
  }
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t v = 0;
    int pad = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      std::size_t d = 0;
      // Padding counts only as the third or fourth character of the last group. Elsewhere '='
      // falls to the next test, which fails it as outside the alphabet; that test also refuses a
      // letter after a '=', as in "TQ=E".
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        ++pad;
      } else if ((d = alphabet.find(c)) == std::string::npos || pad > 0) {
        ADD_FAILURE() << "not base64 at " << i + k;
        return out;
      }
      v = v << 6 | static_cast<std::uint32_t>(c == '=' ? 0 : d);
    }
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (pad < 2) out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (pad < 1) out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

namespace {

// Reads four bytes, highest first; the caller must know that they are there. The casts come before
// the shifts because a byte would otherwise be promoted to a signed int, which 24 places can
// overflow.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
         static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// Picks whichever of left, above and above-left is nearest to a + b - c. The order of the
// comparisons settles ties and must stay a, b, c: for 4, 13, 10 the estimate is 7, a and c are
// both 3 away, and a is chosen.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

}  // namespace

decoded_png decode_png(const std::vector<std::uint8_t>& png) {
  decoded_png out;
  const std::vector<std::uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (png.size() < 8 || !std::equal(signature.begin(), signature.end(), png.begin())) {
    ADD_FAILURE() << "no PNG signature";
    return out;
  }
  std::vector<std::uint8_t> data;
  std::vector<std::uint8_t> palette;
  std::size_t at = 8;
  while (at < png.size()) {
    // A chunk takes 12 bytes besides its data: length, type and CRC, four each.
    if (at + 12 > png.size()) {
      ADD_FAILURE() << "chunk cut short at " << at;
      return out;
    }
    const std::size_t length = be32(png, at);
    if (at + 12 + length > png.size()) {
      ADD_FAILURE() << "chunk beyond the file at " << at;
      return out;
    }
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    out.chunks.push_back(type);
    // The CRC covers the type and the data but not the length field, hence the start at + 4 and
    // the size length + 4. A mismatch is recorded and decoding goes on.
    EXPECT_EQ(be32(png, at + 8 + length), crc32_z(0, png.data() + at + 4, length + 4))
        << "CRC of " << type;
    const std::size_t body = at + 8;
    if (type == "IHDR") {
      EXPECT_EQ(length, 13u);
      out.width = be32(png, body);
      out.height = be32(png, body + 4);
      EXPECT_EQ(png[body + 8], 8) << "bit depth";
      out.colour_type = png[body + 9];
      EXPECT_EQ(png[body + 10], 0) << "compression";
      EXPECT_EQ(png[body + 11], 0) << "filter method";
      EXPECT_EQ(png[body + 12], 0) << "interlace";
    } else if (type == "PLTE") {
      EXPECT_TRUE(length % 3 == 0 && length >= 3 && length <= 768) << "PLTE of " << length;
      palette.assign(png.begin() + static_cast<std::ptrdiff_t>(body),
                     png.begin() + static_cast<std::ptrdiff_t>(body + length));
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks at any byte, so they are joined
      // before inflating.
      data.insert(data.end(), png.begin() + static_cast<std::ptrdiff_t>(body),
                  png.begin() + static_cast<std::ptrdiff_t>(body + length));
    }
    at += 12 + length;
  }
  if (out.chunks.empty() || out.chunks.front() != "IHDR" || out.chunks.back() != "IEND") {
    ADD_FAILURE() << "IHDR first and IEND last expected";
  }
  // Grey and palette images have one byte per pixel, RGB three. Zero stands for a colour type that
  // is not read here.
  out.channels = out.colour_type == 0 || out.colour_type == 3 ? 1 : out.colour_type == 2 ? 3 : 0;
  if (out.channels == 0) {
    ADD_FAILURE() << "colour type " << out.colour_type;
    return out;
  }
  const std::vector<std::uint8_t> raw = inflate(data);
  const std::size_t row = out.width * out.channels;
  // Each row is preceded by one filter byte: 5 x 2 pixels of RGB need (15 + 1) * 2 = 32 bytes.
  if (raw.size() != (row + 1) * out.height) {
    ADD_FAILURE() << "image data of " << raw.size() << " bytes for " << out.width << "x"
                  << out.height;
    return out;
  }
  out.pixels.assign(row * out.height, 0);
  for (std::size_t y = 0; y < out.height; ++y) {
    const int filter = raw[y * (row + 1)];
    out.filters.push_back(filter);
    const std::uint8_t* in = raw.data() + y * (row + 1) + 1;
    std::uint8_t* px = out.pixels.data() + y * row;
    // Prediction uses rows already unfiltered, so this points into the output, not the raw data.
    // Rows must therefore be handled from the top down, and bytes from left to right.
    const std::uint8_t* above = y > 0 ? px - row : nullptr;
    for (std::size_t i = 0; i < row; ++i) {
      // The left neighbour is the same channel of the previous pixel, `channels` bytes back.
      // Neighbours outside the picture count as 0.
      const int a = i >= out.channels ? px[i - out.channels] : 0;
      const int b = above != nullptr ? above[i] : 0;
      const int c = above != nullptr && i >= out.channels ? above[i - out.channels] : 0;
      int predicted = 0;
      switch (filter) {
        case 0:
          predicted = 0;
          break;
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          // The sum is taken in int so that it does not wrap at 256: 200 and 100 predict 150.
          predicted = (a + b) / 2;
          break;
        case 4:
          predicted = paeth(a, b, c);
          break;
        default:
          ADD_FAILURE() << "filter " << filter << " in row " << y;
          return out;
      }
      // The addition is modulo 256, which the cast provides: 250 + 10 becomes 4.
      px[i] = static_cast<std::uint8_t>(in[i] + predicted);
    }
  }
  // Replaces indices by colours, index 2 taking palette bytes 6 to 8. The result is swapped in
  // only when every index was found; after a failure, `pixels` still holds indices and `channels`
  // is 1.
  if (out.colour_type == 3) {
    EXPECT_NE(std::find(out.chunks.begin(), out.chunks.end(), "PLTE"), out.chunks.end());
    std::vector<std::uint8_t> rgb;
    rgb.reserve(out.pixels.size() * 3);
    for (const std::uint8_t index : out.pixels) {
      if (std::size_t{index} * 3 + 3 > palette.size()) {
        ADD_FAILURE() << "index " << int{index} << " beyond the palette";
        return out;
      }
      const auto first = static_cast<std::ptrdiff_t>(std::size_t{index} * 3);
      rgb.insert(rgb.end(), palette.begin() + first, palette.begin() + first + 3);
    }
    out.pixels = std::move(rgb);
    out.channels = 3;
  }
  return out;
}

// Each command must begin right where the last one ended. The keys are split at commas and then at
// the first '='; a faulty pair is recorded and skipped, while a faulty start or a missing end
// stops the reading.
std::vector<kitty_command> kitty_commands(const std::string& text) {
  std::vector<kitty_command> out;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text.compare(at, 3, "\x1b_G") != 0) {
      ADD_FAILURE() << "no kitty command at " << at;
      return out;
    }
    const std::size_t end = text.find("\x1b\\", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a kitty command without its end at " << at;
      return out;
    }
    const std::string body = text.substr(at + 3, end - at - 3);
    kitty_command command;
    const std::size_t semicolon = body.find(';');
    // Without a semicolon the position is npos, so the whole body is taken as keys and the payload
    // stays empty.
    const std::string keys = body.substr(0, semicolon);
    if (semicolon != std::string::npos) command.payload = body.substr(semicolon + 1);
    std::size_t k = 0;
    while (k < keys.size()) {
      std::size_t comma = keys.find(',', k);
      if (comma == std::string::npos) comma = keys.size();
      const std::string pair = keys.substr(k, comma - k);
      const std::size_t equals = pair.find('=');
      if (equals == std::string::npos) {
        ADD_FAILURE() << "a key without a value: " << pair;
      } else if (!command.keys.emplace(pair.substr(0, equals), pair.substr(equals + 1)).second) {
        ADD_FAILURE() << "a key given twice: " << pair;
      }
      k = comma + 1;
    }
    out.push_back(command);
    at = end + 2;
  }
  return out;
}

decoded_sixel decode_sixel(const std::string& text) {
  decoded_sixel out;
  if (text.compare(0, 2, "\x1bP") != 0) {
    ADD_FAILURE() << "no DCS at the start";
    return out;
  }
  const std::size_t q = text.find('q');
  const std::size_t end = text.find("\x1b\\");
  // The first terminator must also be the last two characters, which rules out a second image or
  // trailing text.
  if (q == std::string::npos || end == std::string::npos || end + 2 != text.size()) {
    ADD_FAILURE() << "not one sixel image";
    return out;
  }
  // Reads numbers separated by semicolons and leaves `at` on the first other character. An omitted
  // number counts as 0: "1;;3" gives 1, 0, 3. No digits and no semicolons give an empty list,
  // which `any` tells apart from a lone "0".
  const auto numbers = [&](std::size_t& at) {
    std::vector<int> values;
    int value = 0;
    bool any = false;
    while (at < end && ((text[at] >= '0' && text[at] <= '9') || text[at] == ';')) {
      if (text[at] == ';') {
        values.push_back(value);
        value = 0;
        any = false;
      } else {
        value = value * 10 + (text[at] - '0');
        any = true;
      }
      ++at;
    }
    if (any || !values.empty()) values.push_back(value);
    return values;
  };
  std::size_t at = 2;
  out.parameters = numbers(at);
  if (at != q) ADD_FAILURE() << "unexpected before q";
  at = q + 1;
  std::size_t x = 0;
  std::size_t band = 0;
  int current = 0;
  bool drawn = false;
  while (at < end) {
    const char c = text[at++];
    if (c == '"') {
      if (drawn) ADD_FAILURE() << "raster attributes after sixels";
      out.raster = numbers(at);
      if (out.raster.size() == 4) {
        out.width = static_cast<std::size_t>(out.raster[2]);
        out.height = static_cast<std::size_t>(out.raster[3]);
        // Sized from the raster attributes, so sixels that come before them have no pixels to land
        // on and count as drawn beyond.
        out.registers.assign(out.width * out.height, -1);
      } else {
        ADD_FAILURE() << "raster attributes of " << out.raster.size() << " numbers";
      }
    } else if (c == '#') {
      // One number selects a register that must already be defined. Five, with 2 second, define a
      // colour and select it too: "#3;2;100;0;0" sets register 3 to {100, 0, 0}.
      const std::vector<int> v = numbers(at);
      if (v.empty()) {
        ADD_FAILURE() << "# without a register";
      } else if (v.size() == 1) {
        current = v[0];
        if (out.colours.count(current) == 0) ADD_FAILURE() << "register " << current << " unset";
      } else if (v.size() == 5 && v[1] == 2) {
        out.colours[v[0]] = {v[2], v[3], v[4]};
        current = v[0];
      } else {
        ADD_FAILURE() << "a colour that is not RGB";
      }
    } else if (c == '$') {
      // Back to the left edge of the same band, so that another register can be drawn over it; '-'
      // moves down to the next band of six rows.
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      std::size_t count = 1;
      char sixel = c;
      if (c == '!') {
        // "!5~" draws '~' five times; numbers() stops at the character to repeat, which must come
        // before the terminator.
        const std::vector<int> v = numbers(at);
        if (v.size() != 1 || at >= end) {
          ADD_FAILURE() << "a bad repeat";
          return out;
        }
        count = static_cast<std::size_t>(v[0]);
        sixel = text[at++];
        if (sixel < '?' || sixel > '~') ADD_FAILURE() << "a repeat of no sixel";
      }
      // A repeat adds one here, whatever its count.
      if (out.raster.empty()) ++out.commands_before_raster;
      drawn = true;
      // The six low bits are one column of pixels, the lowest bit at the top: '?' draws none, 'A'
      // (65 - 63 = 2) only the second row, '~' (63) all six.
      const int bits = sixel - '?';
      for (std::size_t n = 0; n < count; ++n, ++x) {
        for (std::size_t r = 0; r < 6; ++r) {
          // A clear bit leaves the pixel as it was, so colours drawn earlier in the band show
          // through.
          if ((bits >> r & 1) == 0) continue;
          const std::size_t y = band * 6 + r;
          if (x < out.width && y < out.height) {
            out.registers[y * out.width + x] = current;
          } else {
            ++out.drawn_beyond;
          }
        }
      }
    } else {
      ADD_FAILURE() << "unexpected character " << static_cast<int>(c) << " in the sixels";
    }
  }
  return out;
}

}  // namespace test
}  // namespace rawstretch
