// SPDX-License-Identifier: MIT
#include "pointer_readout.h"

#include <algorithm>

#include "region_counts.h"

namespace rawstretch {

namespace {

// The image pixels from `from` up to `to` (screen pixels, within 0..shown)
// of a picture `shown` pixels long showing `image` pixels: those that the
// fitting's spans touch, from floor(from * image / shown) up to
// ceil(to * image / shown). The products stay below 2^62: sides below 2^31.
void span_under(std::size_t from, std::size_t to, std::size_t image, std::size_t shown,
                std::size_t& first, std::size_t& count) {
  // From 8 to 12 with 97 image pixels on 40: 776 / 40 rounds down to 19 and 1164 / 40 rounds up to
  // 30, so 11 pixels from 19. Both end pixels are included though the span covers them in part.
  const std::uint64_t a = std::uint64_t{from} * image / shown;
  const std::uint64_t b = (std::uint64_t{to} * image + shown - 1) / shown;
  first = static_cast<std::size_t>(a);
  count = static_cast<std::size_t>(b - a);
}

}  // namespace

// Cuts the box to the picture first, then turns what is left into image pixels, by a plain offset
// when zoomed and by span_under when fitted.
picture_rect image_rect_under(const tune_picture& shown, const screen_box& box) {
  const auto w = static_cast<std::int64_t>(shown.picture.width);
  const auto h = static_cast<std::int64_t>(shown.picture.height);
  // Clamped while still signed: a negative edge cast to std::size_t would become a huge number.
  const std::int64_t left = std::clamp<std::int64_t>(box.left, 0, w);
  const std::int64_t right = std::clamp<std::int64_t>(box.right, 0, w);
  const std::int64_t top = std::clamp<std::int64_t>(box.top, 0, h);
  const std::int64_t bottom = std::clamp<std::int64_t>(box.bottom, 0, h);
  // A box wholly to one side has both its edges clamped to the same value, so it ends here.
  if (left >= right || top >= bottom) return {};
  const auto x0 = static_cast<std::size_t>(left);
  const auto x1 = static_cast<std::size_t>(right);
  const auto y0 = static_cast<std::size_t>(top);
  const auto y1 = static_cast<std::size_t>(bottom);
  // Zoomed, one screen pixel is one image pixel, so the size carries over and just the corner
  // moves.
  if (shown.zoomed) return {shown.rect.left + x0, shown.rect.top + y0, x1 - x0, y1 - y0};
  picture_rect rect;
  span_under(x0, x1, shown.fit.image_width, shown.fit.width, rect.left, rect.width);
  span_under(y0, y1, shown.fit.image_height, shown.fit.height, rect.top, rect.height);
  return rect;
}

std::optional<pointer_readout> read_under(const held_image& held, const tune_picture& shown,
                                          const screen_box& box) {
  // The centre decides, rounded by whole division: 6..9 gives 7. A box that overlaps the picture
  // with its centre outside gives no readout, and this is settled before pixels are counted.
  const std::optional<picture_point> at =
      held_pixel_at(shown, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
  if (!at) return std::nullopt;
  pointer_readout readout;
  readout.at = *at;
  readout.block = image_rect_under(shown, box);
  const level_counts counts = count_region(held, readout.block);
  readout.levels = {min_level(counts), max_level(counts)};
  // Read from the held image, so this is the level before the stretch; readout_fields applies the
  // bounds.
  held_image::rows rows(held);
  readout.level = rows.row(at->y)[at->x];
  return readout;
}

std::vector<std::string> readout_fields(const pointer_readout& readout, stretch_bounds bounds) {
  std::vector<std::string> fields;
  fields.push_back("  x " + std::to_string(readout.at.x) + " y " + std::to_string(readout.at.y) +
                   ": " + std::to_string(readout.level) + " -> " +
                   std::to_string(map_level(readout.level, bounds)));
  // For a single pixel the range would merely repeat its level.
  if (readout.block.width * readout.block.height > 1) {
    fields.push_back(
        "  " + std::to_string(readout.block.width) + " x " + std::to_string(readout.block.height) +
        ": " + std::to_string(readout.levels.first) + ".." + std::to_string(readout.levels.last));
  }
  return fields;
}

}  // namespace rawstretch
