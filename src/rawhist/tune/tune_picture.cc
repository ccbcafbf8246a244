// SPDX-License-Identifier: MIT
#include "tune_picture.h"

#include <vector>

#include "tune_levels.h"

namespace rawstretch {

namespace {

// The overlay class of each level, as bytes, for map_line.
stretch_table mark_table_for(stretch_bounds bounds) {
  const clipped_levels clipped = clipped_by(bounds);
  stretch_table table;
  for (int v = 0; v < 256; ++v) {
    overlay_class mark = overlay_class::none;
    // The low range is tested first, but the order decides nothing: with unequal bounds the ranges
    // are disjoint, and with equal ones the high range is empty. Inverted bounds 140 and 100 mark
    // 140..255 low and 0..100 high, and leave 101..139 unmarked.
    if (v >= clipped.low.first && v <= clipped.low.last) {
      mark = overlay_class::clipped_low;
    } else if (v >= clipped.high.first && v <= clipped.high.last) {
      mark = overlay_class::clipped_high;
    }
    table.out[v] = static_cast<std::uint8_t>(mark);
  }
  return table;
}

// The marks as the bytes map_line writes: each a class, by mark_table_for.
std::uint8_t* bytes_of(overlay_class* marks) { return reinterpret_cast<std::uint8_t*>(marks); }

// The held image's rows mapped as the fitting reads them, into one row.
class mapped_rows final : public picture_source {
 public:
  // The mark table and mark row are filled only where clipping is asked for. Both rows are one
  // image row wide and serve every y in turn.
  mapped_rows(const held_image& held, const tune_picture_request& request)
      : held_(held),
        rows_(held),
        levels_(shown_levels_table(request.bounds, request.before)),
        clipping_(request.clipping) {
    if (clipping_) marks_ = mark_table_for(request.bounds);
    row_.resize(held.width());
    mark_row_.resize(clipping_ ? held.width() : 0);
  }
  std::size_t width() const override { return held_.width(); }
  std::size_t height() const override { return held_.height(); }
  bool has_overlay() const override { return clipping_; }
  // Fills the mark row too, so the levels of a row must be asked for before its marks. The next
  // call overwrites both rows.
  const std::uint8_t* levels(std::size_t y) override {
    const std::uint8_t* row = rows_.row(y);
    map_line(row, row_.data(), held_.width(), levels_);
    // Reads the held row, not the mapped one: the mark table is indexed by the file's levels, so
    // the marks are the same with `before` set.
    if (clipping_) map_line(row, bytes_of(mark_row_.data()), held_.width(), marks_);
    return row_.data();
  }
  // The row number is ignored: these are the marks of the row last passed to levels().
  const overlay_class* marks(std::size_t) override { return mark_row_.data(); }

 private:
  // A reference, so the held image must outlive this object.
  const held_image& held_;
  held_image::rows rows_;
  stretch_table levels_;
  stretch_table marks_{};
  bool clipping_;
  std::vector<std::uint8_t> row_;
  std::vector<overlay_class> mark_row_;
};

}  // namespace

void make_tune_picture(const held_image& held, const tune_picture_request& request,
                       tune_picture& out) {
  out.zoomed = request.centre.has_value();
  out.fit = fit_into(held.width(), held.height(), request.area_width, request.area_height);
  // Cleared because `out` is reused: a fitted picture would otherwise keep the rectangle of an
  // earlier zoomed one.
  out.rect = {};
  if (!out.zoomed) {
    mapped_rows source(held, request);
    fit_source(source, request.area_width, request.area_height, out.picture);
    return;
  }
  out.rect = actual_pixels_rect(held.width(), held.height(), request.area_width,
                                request.area_height, *request.centre);
  const picture_rect& rect = out.rect;
  grey_picture& picture = out.picture;
  picture.width = rect.width;
  picture.height = rect.height;
  picture.levels.resize(rect.width * rect.height);
  // Without clipping the size becomes 0, which drops the marks a reused picture still holds.
  picture.overlay.resize(request.clipping ? rect.width * rect.height : 0);
  const stretch_table levels = shown_levels_table(request.bounds, request.before);
  const stretch_table marks = request.clipping ? mark_table_for(request.bounds) : stretch_table{};
  held_image::rows rows(held);
  for (std::size_t y = 0; y < rect.height; ++y) {
    // One screen pixel is one held pixel here, so a row is mapped straight from its place in the
    // held row, with no fitting between.
    const std::uint8_t* from = rows.row(rect.top + y) + rect.left;
    map_line(from, picture.levels.data() + y * rect.width, rect.width, levels);
    if (request.clipping) {
      map_line(from, bytes_of(picture.overlay.data() + y * rect.width), rect.width, marks);
    }
  }
}

std::optional<picture_point> held_pixel_at(const tune_picture& shown, std::int64_t x,
                                           std::int64_t y) {
  if (x < 0 || y < 0) return std::nullopt;
  const auto ux = static_cast<std::size_t>(x);
  const auto uy = static_cast<std::size_t>(y);
  // Tested against the picture, not its area: a 10 x 5 image in an area of 35 x 20 shows as 30 x
  // 15, so x = 30 finds nothing.
  if (ux >= shown.picture.width || uy >= shown.picture.height) return std::nullopt;
  // With the rectangle at (14, 22), screen pixel (3, 5) is held pixel (17, 27).
  if (shown.zoomed) return picture_point{shown.rect.left + ux, shown.rect.top + uy};
  return image_point(shown.fit, ux, uy);
}

picture_point settled_centre(std::size_t held_width, std::size_t held_height,
                             std::size_t area_width, std::size_t area_height,
                             picture_point centre) {
  const picture_rect rect =
      actual_pixels_rect(held_width, held_height, area_width, area_height, centre);
  // Taken from the rectangle after it was moved inside the image: for 100 x 80 pixels and an area
  // of 40 x 30, centre (0, 0) gives the rectangle at (0, 0) and so (20, 15).
  return {rect.left + rect.width / 2, rect.top + rect.height / 2};
}

}  // namespace rawstretch
