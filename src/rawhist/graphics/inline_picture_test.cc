// SPDX-License-Identifier: MIT
#include "inline_picture.h"

#include <gtest/gtest.h>

#include <string>

#include "kitty_image.h"
#include "sixel_image.h"

namespace rawstretch {
namespace {

// Compares the whole output of append_inline_picture, byte for byte, with cursor moves written out
// around what kitty_image or sixel_image gives for the same picture. The cell height of 20 set
// here decides how many rows each test expects.
picture_graphics graphics_of(graphics_protocol protocol) {
  picture_graphics g;
  g.protocol = protocol;
  g.cell = {10, 20};
  g.sixel_registers = 16;
  return g;
}

TEST(InlinePicture, TheRowsMadeFirstThePictureFromTheirTopTheCursorAfterThem) {
  const grey_picture p = blank_picture(30, 41, 7);  // 41 pixels: 3 rows of 20
  std::string out;
  append_inline_picture(out, p, graphics_of(graphics_protocol::kitty));
  EXPECT_EQ(out,
            "\r\n\n\n\x1b[3A\x1b"
            "7" +
                kitty_image(p, {0, 1, kitty_payload::png}) +
                "\x1b"
                "8\x1b[3B\r");
  out.clear();
  // 40 pixels fill two rows exactly, so rounding up must not add a third.
  append_inline_picture(out, blank_picture(30, 40, 7), graphics_of(graphics_protocol::sixel));
  EXPECT_EQ(out,
            "\r\n\n\x1b[2A\x1b"
            "7" +
                sixel_image(blank_picture(30, 40, 7), {16}) +
                "\x1b"
                "8\x1b[2B\r");
}

}  // namespace
}  // namespace rawstretch
