// SPDX-License-Identifier: MIT
// A picture in the kitty graphics protocol: APC commands (ESC _ G keys ;
// payload ESC \), the payload in base64 in chunks of at most 4096
// characters, transmitted and shown at the cursor at one image pixel to a
// screen pixel.
#ifndef RAWSTRETCH_GRAPHICS_KITTY_IMAGE_H
#define RAWSTRETCH_GRAPHICS_KITTY_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "picture.h"

namespace rawstretch {

// The most base64 characters one command carries.
constexpr std::size_t kitty_chunk_size = 4096;

// What the image's data is sent as: a PNG (f=100; as append_png makes
// it), or the RGB pixels (f=24), as they are or as a zlib stream (o=z). Kitty itself takes no grey
// pixels, so RGB is three bytes a pixel.
enum class kitty_payload { png, rgb, rgb_deflated };

struct kitty_options {
  // 1 and up; 0: none, for a picture that is left as it is (the terminal
  // keeps no id to replace or delete it by, and the placement id is not sent).
  std::uint32_t image_id = 1;
  std::uint32_t placement_id = 1;  // 1 and up
  kitty_payload payload = kitty_payload::png;
};

// The commands that transmit `picture` (not empty) under the image id and
// show it at the cursor (a=T), without moving the cursor (C=1), so that a
// picture at the screen's foot does not scroll it, and without replies
// (q=2), which would arrive among the keys. The first command carries the
// keys, each later one only m (m=1 on all but the last).
//
// Sending an image under an id that is shown deletes the shown one first,
// which can blank the place until the new one is decoded. To replace a
// picture without that, send the new one under a second id, then delete the
// first (kitty_delete), and alternate.
std::string kitty_image(const grey_picture& picture, const kitty_options& options);

// The same appended to `out`. Its working memory is kept for the thread and
// reused, so that a redraw of the same size allocates nothing new but what
// `out` lacks.
void append_kitty_image(std::string& out, const grey_picture& picture,
                        const kitty_options& options);

// The command that deletes the image of `image_id` with every placement of
// it and frees its data (a=d, d=I), without a reply.
std::string kitty_delete(std::uint32_t image_id);

}  // namespace rawstretch

#endif
