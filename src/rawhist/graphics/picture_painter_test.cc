// SPDX-License-Identifier: MIT
#include "picture_painter.h"

#include <gtest/gtest.h>

#include <string>

#include "iterm_image.h"
#include "kitty_image.h"
#include "sixel_image.h"

namespace rawstretch {
namespace {

picture_graphics graphics_of(graphics_protocol protocol) {
  picture_graphics g;
  g.protocol = protocol;
  g.cell = {10, 20};
  g.sixel_registers = 16;
  return g;
}

// The kitty ids of two pictures on one screen, as --tune's image and bar
// chart have.
constexpr kitty_id_pair image_ids = {0x72480001, 0x72480002};
constexpr kitty_id_pair histogram_ids = {0x72480003, 0x72480004};

std::string kitty(const grey_picture& p, std::size_t id) {
  return kitty_image(p, {image_ids[id], 1, kitty_payload::png});
}

// The rows erased from the top: each erased, then the cursor a row down.
std::string erased(std::size_t rows) {
  std::string out = "\x1b[H";
  for (std::size_t r = 0; r < rows; ++r) out += "\x1b[2K\x1b[B";
  return out;
}

TEST(PicturePainter, KittyReplacesUnderTheOtherIdThenDeletesTheOld) {
  picture_painter painter(graphics_of(graphics_protocol::kitty), image_ids);
  const grey_picture a = blank_picture(30, 50, 7);
  const grey_picture b = blank_picture(10, 10, 9);
  std::string out;
  painter.show(out, a);
  EXPECT_EQ(out, "\x1b[H" + kitty(a, 0));
  out.clear();
  painter.show(out, b);  // smaller: the old one goes with its id
  EXPECT_EQ(out, "\x1b[H" + kitty(b, 1) + kitty_delete(image_ids[0]));
  out.clear();
  painter.show(out, a, 3);  // text in the rows: erased first
  EXPECT_EQ(out, erased(3) + "\x1b[H" + kitty(a, 0) + kitty_delete(image_ids[1]));
  out.clear();
  painter.hide(out);
  EXPECT_EQ(out, kitty_delete(image_ids[0]));
  EXPECT_FALSE(painter.shown());
  out.clear();
  painter.hide(out);  // nothing shown: nothing to do
  EXPECT_EQ(out, "");
}

// A picture placed away from the top left (the histogram's): drawn there,
// its rows erased from its column on, under its own kitty ids.
TEST(PicturePainter, APlacedPictureKeepsToItsCellsAndIds) {
  const grey_picture p = blank_picture(30, 50, 7);  // 3 rows of 20 pixels
  picture_painter kitty_painter(graphics_of(graphics_protocol::kitty), histogram_ids);
  kitty_painter.place(4, 12);
  std::string out;
  kitty_painter.show(out, p, 2);
  EXPECT_EQ(out, "\x1b[5;13H\x1b[K\x1b[6;13H\x1b[K\x1b[5;13H" +
                     kitty_image(p, {histogram_ids[0], 1, kitty_payload::png}));
  out.clear();
  kitty_painter.hide(out);
  EXPECT_EQ(out, kitty_delete(histogram_ids[0]));
  EXPECT_EQ(kitty_painter.leave_bytes(),
            "\x1b\\" + kitty_delete(histogram_ids[0]) + kitty_delete(histogram_ids[1]));
  picture_painter sixel_painter(graphics_of(graphics_protocol::sixel), histogram_ids);
  sixel_painter.place(4, 12);
  out.clear();
  sixel_painter.show(out, p);
  EXPECT_EQ(out, "\x1b[5;13H" + sixel_image(p, {16}));
  out.clear();
  sixel_painter.hide(out);
  EXPECT_EQ(out, "\x1b[5;13H\x1b[K\x1b[6;13H\x1b[K\x1b[7;13H\x1b[K");
}

TEST(PicturePainter, SixelAndItermDrawOverTheOldErasingItsRowsWhereItIsNotCovered) {
  for (const graphics_protocol protocol : {graphics_protocol::sixel, graphics_protocol::iterm}) {
    SCOPED_TRACE(graphics_protocol_name(protocol));
    const auto image = [&](const grey_picture& p) {
      return protocol == graphics_protocol::sixel ? sixel_image(p, {16}) : iterm_image(p);
    };
    picture_painter painter(graphics_of(protocol), image_ids);
    const grey_picture large = blank_picture(30, 50, 7);  // 3 rows of 20 pixels
    const grey_picture narrow = blank_picture(20, 50, 8);
    const grey_picture low = blank_picture(30, 40, 9);
    std::string out;
    painter.show(out, large);
    EXPECT_EQ(out, "\x1b[H" + image(large));
    out.clear();
    painter.show(out, large);  // the same place: drawn over
    EXPECT_EQ(out, "\x1b[H" + image(large));
    for (const grey_picture* smaller : {&narrow, &low}) {
      out.clear();
      painter.show(out, *smaller);
      EXPECT_EQ(out, erased(3) + "\x1b[H" + image(*smaller));
      painter.show(out, large);
    }
    out.clear();
    painter.hide(out);
    EXPECT_EQ(out, erased(3));
    out.clear();
    painter.show(out, low, 5);  // after text (the help) in five rows
    EXPECT_EQ(out, erased(5) + "\x1b[H" + image(low));
    painter.forget();  // the screen cleared: nothing to erase
    out.clear();
    painter.show(out, narrow);
    EXPECT_EQ(out, "\x1b[H" + image(narrow));
  }
}

TEST(PicturePainter, EveryWayOutEndsAStringFirstAndDeletesKittysImages) {
  EXPECT_EQ(picture_painter(graphics_of(graphics_protocol::sixel), image_ids).leave_bytes(),
            "\x1b\\");
  EXPECT_EQ(picture_painter(graphics_of(graphics_protocol::iterm), image_ids).leave_bytes(),
            "\x1b\\");
  EXPECT_EQ(picture_painter(graphics_of(graphics_protocol::kitty), image_ids).leave_bytes(),
            "\x1b\\" + kitty_delete(image_ids[0]) + kitty_delete(image_ids[1]));
}

}  // namespace
}  // namespace rawstretch
