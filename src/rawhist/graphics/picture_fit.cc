// SPDX-License-Identifier: MIT
#include "picture_fit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace rawstretch {

picture_fit fit_into(std::size_t image_width, std::size_t image_height, std::size_t area_width,
                     std::size_t area_height) {
  picture_fit fit;
  fit.image_width = image_width;
  fit.image_height = image_height;
  if (image_width == 0 || image_height == 0 || area_width == 0 || area_height == 0) return fit;
  if (image_width <= area_width && image_height <= area_height) {
    fit.factor = std::min(area_width / image_width, area_height / image_height);
    fit.width = image_width * fit.factor;
    fit.height = image_height * fit.factor;
    return fit;
  }
  const auto w = static_cast<std::uint64_t>(image_width);
  const auto h = static_cast<std::uint64_t>(image_height);
  const auto aw = static_cast<std::uint64_t>(area_width);
  const auto ah = static_cast<std::uint64_t>(area_height);
  if (aw * h <= ah * w) {  // the width limits
    fit.width = area_width;
    fit.height = static_cast<std::size_t>(std::max<std::uint64_t>(h * aw / w, 1));
  } else {
    fit.height = area_height;
    fit.width = static_cast<std::size_t>(std::max<std::uint64_t>(w * ah / h, 1));
  }
  return fit;
}

namespace {

// A reduction from `source` image pixels to `screen` pixels along one axis
// (screen <= source), in units of 1/screen of an image pixel: image pixel s
// spans `screen` units from s * screen, screen pixel i spans `source` units
// from i * source. Screen pixel i takes from image pixels first[i] ..
// first[i + 1] (the last of them shared with pixel i + 1 where a boundary
// falls inside it) with the weights weight[at[i]] onwards, one per pixel,
// in units; each screen pixel's weights sum to `source`.
struct axis_weights {
  std::vector<std::size_t> first;  // screen + 1 entries
  std::vector<std::size_t> at;     // screen + 1 entries
  std::vector<std::uint32_t> weight;
};

axis_weights weights_along(std::size_t source, std::size_t screen) {
  axis_weights a;
  a.first.resize(screen + 1);
  a.at.resize(screen + 1);
  const auto n = static_cast<std::uint64_t>(screen);
  const auto m = static_cast<std::uint64_t>(source);
  for (std::size_t i = 0; i < screen; ++i) {
    const std::uint64_t lo = i * m;
    const std::uint64_t hi = lo + m;
    a.first[i] = static_cast<std::size_t>(lo / n);
    a.at[i] = a.weight.size();
    for (std::uint64_t s = lo / n; s * n < hi; ++s) {
      const std::uint64_t from = std::max(lo, s * n);
      const std::uint64_t to = std::min(hi, (s + 1) * n);
      a.weight.push_back(static_cast<std::uint32_t>(to - from));
    }
  }
  a.first[screen] = source;
  a.at[screen] = a.weight.size();
  return a;
}

// The same weights, `span` for every screen pixel (the most any has), the
// missing ones 0: the sums across then have one length, known to the
// compiler for the usual reductions. The sums they read reach up to
// span - 1 past the image's last column, which are kept at 0.
struct padded_weights {
  std::vector<std::size_t> first;     // screen entries
  std::vector<std::uint32_t> weight;  // screen * span
  std::size_t span = 0;
};

padded_weights padded(const axis_weights& a) {
  padded_weights p;
  const std::size_t screen = a.first.size() - 1;
  for (std::size_t i = 0; i < screen; ++i) p.span = std::max(p.span, a.at[i + 1] - a.at[i]);
  p.first.assign(a.first.begin(), a.first.end() - 1);
  p.weight.assign(screen * p.span, 0);
  for (std::size_t i = 0; i < screen; ++i) {
    std::copy(a.weight.begin() + static_cast<std::ptrdiff_t>(a.at[i]),
              a.weight.begin() + static_cast<std::ptrdiff_t>(a.at[i + 1]),
              p.weight.begin() + static_cast<std::ptrdiff_t>(i * p.span));
  }
  return p;
}

// Which screen row image row y adds to, with how many of its units; the
// rest (screen - share) go to the next screen row.
struct row_share {
  std::size_t row;
  std::uint32_t share;
};

std::vector<row_share> row_shares(std::size_t source, std::size_t screen) {
  std::vector<row_share> shares(source);
  const auto n = static_cast<std::uint64_t>(screen);
  const auto m = static_cast<std::uint64_t>(source);
  for (std::size_t y = 0; y < source; ++y) {
    const std::uint64_t start = y * n;
    const std::uint64_t row = start / m;
    shares[y].row = static_cast<std::size_t>(row);
    shares[y].share = static_cast<std::uint32_t>(std::min(n, (row + 1) * m - start));
  }
  return shares;
}

// The most rows whose levels a 16-bit sum holds: 257 * 255 = 65535.
constexpr unsigned rows_in_16_bits = 257;

// The sums of the image's levels down each column for the screen row being
// made, and for the next, which the image row on their boundary shares, in
// units (Sum). The rows wholly inside the screen row, most of them, are
// first summed as they are in 16 bits (a vector add of bytes to 16-bit
// lanes, eight to sixteen at a time, no multiplication) and taken into
// `current` times the units of a whole row before it is read.
template <typename Sum>
struct column_sums {
  std::vector<Sum> current;
  std::vector<Sum> next;
  std::vector<std::uint16_t> whole;
  unsigned whole_rows = 0;
  Sum row_units;  // a whole row's share
  // `pad` sums more past the width, always 0, for the sums across.
  column_sums(std::size_t width, std::size_t pad, Sum units)
      : current(width + pad, 0), next(width + pad, 0), whole(width, 0), row_units(units) {}

  void add(const std::uint8_t* row, Sum share, Sum rest) {
    if (rest == 0) {  // most rows: inside one screen row
      if (whole_rows == rows_in_16_bits) settle();
      std::uint16_t* w = whole.data();
      for (std::size_t x = 0; x < whole.size(); ++x) {
        w[x] = static_cast<std::uint16_t>(w[x] + row[x]);
      }
      ++whole_rows;
      return;
    }
    Sum* c = current.data();
    Sum* n = next.data();
    for (std::size_t x = 0; x < whole.size(); ++x) {
      c[x] += row[x] * share;
      n[x] += row[x] * rest;
    }
  }
  // The whole rows taken into `current`.
  void settle() {
    if (whole_rows == 0) return;
    Sum* c = current.data();
    std::uint16_t* w = whole.data();
    for (std::size_t x = 0; x < whole.size(); ++x) {
      c[x] += w[x] * row_units;
      w[x] = 0;
    }
    whole_rows = 0;
  }
  void advance() {
    current.swap(next);
    std::fill(next.begin(), next.end(), Sum{0});
  }
};

// The most whole rows whose marks a byte counts.
constexpr unsigned rows_in_8_bits = 255;

// The sums of the low and the high marks down each column, as column_sums
// does for levels. The whole rows are counted first, both kinds in one
// 16-bit lane (low marks in its low byte, high ones in its high byte: a
// mark of class c adds (c & 1) + ((c & 2) << 7)), one vector pass over
// each row of the overlay.
template <typename Sum>
struct mark_sums {
  std::vector<Sum> low_current;
  std::vector<Sum> low_next;
  std::vector<Sum> high_current;
  std::vector<Sum> high_next;
  std::vector<std::uint16_t> whole;
  unsigned whole_rows = 0;
  Sum row_units;
  mark_sums(std::size_t width, std::size_t pad, Sum units)
      : low_current(width + pad, 0),
        low_next(width + pad, 0),
        high_current(width + pad, 0),
        high_next(width + pad, 0),
        whole(width, 0),
        row_units(units) {}

  void add(const overlay_class* marks, Sum share, Sum rest) {
    const auto* m = reinterpret_cast<const std::uint8_t*>(marks);
    const std::size_t width = whole.size();
    if (rest == 0) {
      if (whole_rows == rows_in_8_bits) settle();
      std::uint16_t* w = whole.data();
      for (std::size_t x = 0; x < width; ++x) {
        const unsigned c = m[x];
        w[x] = static_cast<std::uint16_t>(w[x] + (c & 1u) + ((c & 2u) << 7));
      }
      ++whole_rows;
      return;
    }
    Sum* lc = low_current.data();
    Sum* hc = high_current.data();
    Sum* ln = low_next.data();
    Sum* hn = high_next.data();
    for (std::size_t x = 0; x < width; ++x) {
      const Sum is_low = m[x] == 1 ? Sum{1} : Sum{0};
      const Sum is_high = m[x] == 2 ? Sum{1} : Sum{0};
      lc[x] = static_cast<Sum>(lc[x] + is_low * share);
      hc[x] = static_cast<Sum>(hc[x] + is_high * share);
      ln[x] = static_cast<Sum>(ln[x] + is_low * rest);
      hn[x] = static_cast<Sum>(hn[x] + is_high * rest);
    }
  }
  // The whole rows' counts taken into the current sums.
  void settle() {
    if (whole_rows == 0) return;
    Sum* lc = low_current.data();
    Sum* hc = high_current.data();
    std::uint16_t* w = whole.data();
    for (std::size_t x = 0; x < whole.size(); ++x) {
      lc[x] = static_cast<Sum>(lc[x] + (w[x] & 0xffu) * row_units);
      hc[x] = static_cast<Sum>(hc[x] + (w[x] >> 8) * row_units);
      w[x] = 0;
    }
    whole_rows = 0;
  }
  void advance() {
    low_current.swap(low_next);
    high_current.swap(high_next);
    std::fill(low_next.begin(), low_next.end(), Sum{0});
    std::fill(high_next.begin(), high_next.end(), Sum{0});
  }
};

// One screen row of a column's sums, across, `Span` weights for each screen
// column (0: a.span, not known beforehand). With the span fixed the
// compiler unrolls the few products of each column; a loop of a length it
// did not know, which it vectorised, cost more than all the sums down.
template <std::size_t Span, typename Sum>
void sums_across_by(const std::vector<Sum>& sums, const padded_weights& a,
                    std::vector<std::uint64_t>& out) {
  const std::size_t columns = a.first.size();
  const std::size_t span = Span != 0 ? Span : a.span;
  for (std::size_t i = 0; i < columns; ++i) {
    const Sum* s = sums.data() + a.first[i];
    const std::uint32_t* w = a.weight.data() + i * span;
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < span; ++k) total += static_cast<std::uint64_t>(s[k]) * w[k];
    out[i] = total;
  }
}

template <typename Sum>
void sums_across(const std::vector<Sum>& sums, const padded_weights& a,
                 std::vector<std::uint64_t>& out) {
  switch (a.span) {
    case 2:
      return sums_across_by<2>(sums, a, out);
    case 3:
      return sums_across_by<3>(sums, a, out);
    case 4:
      return sums_across_by<4>(sums, a, out);
    case 5:
      return sums_across_by<5>(sums, a, out);
    case 6:
      return sums_across_by<6>(sums, a, out);
    default:
      return sums_across_by<0>(sums, a, out);
  }
}

// x / d rounded to the nearest, halves up, for quotients of a few hundred at
// most: a multiplication in double, off by one at most, put right in
// integers. A 64-bit division for every screen pixel cost more than the
// rest of the fitting's arithmetic.
class rounded_division {
 public:
  explicit rounded_division(std::uint64_t d)
      : d_(d), half_(d / 2), inverse_(1.0 / static_cast<double>(d)) {}
  std::uint64_t operator()(std::uint64_t x) const {
    const std::uint64_t y = x + half_;
    auto q = static_cast<std::uint64_t>(static_cast<double>(y) * inverse_);
    if (q * d_ > y) {
      --q;
    } else if (y - q * d_ >= d_) {
      ++q;
    }
    return q;
  }

 private:
  std::uint64_t d_;
  std::uint64_t half_;
  double inverse_;
};

// Down first, summing image rows into columns (one pass over the image,
// which the compiler vectorises), then across once per screen row. Sum holds
// a column's levels down one screen row, at most 255 * image height; Mark
// its marks, at most the image height.
template <typename Sum, typename Mark>
void reduce(picture_source& image, const picture_fit& fit, grey_picture& out) {
  const bool overlay = image.has_overlay();
  const std::size_t width = image.width();
  const std::size_t height = image.height();
  out.width = fit.width;
  out.height = fit.height;
  out.levels.resize(fit.width * fit.height);
  out.overlay.resize(overlay ? fit.width * fit.height : 0);
  const padded_weights across = padded(weights_along(width, fit.width));
  const std::vector<row_share> down = row_shares(height, fit.height);
  const auto rows = static_cast<Sum>(fit.height);
  // Each screen pixel's weights sum to this.
  const std::uint64_t total = static_cast<std::uint64_t>(width) * height;
  const rounded_division mean(total);

  column_sums<Sum> levels(width, across.span, rows);
  mark_sums<Mark> marks(overlay ? width : 0, overlay ? across.span : 0, static_cast<Mark>(rows));
  std::vector<std::uint64_t> sums(fit.width);
  std::vector<std::uint64_t> low_sums(overlay ? fit.width : 0);
  std::vector<std::uint64_t> high_sums(overlay ? fit.width : 0);

  std::size_t screen_row = 0;
  const auto emit = [&]() {
    levels.settle();
    sums_across(levels.current, across, sums);
    std::uint8_t* levels_out = out.levels.data() + screen_row * fit.width;
    for (std::size_t i = 0; i < fit.width; ++i) {
      levels_out[i] = static_cast<std::uint8_t>(mean(sums[i]));
    }
    if (!overlay) return;
    marks.settle();
    sums_across(marks.low_current, across, low_sums);
    sums_across(marks.high_current, across, high_sums);
    overlay_class* marks_out = out.overlay.data() + screen_row * fit.width;
    for (std::size_t i = 0; i < fit.width; ++i) {
      marks_out[i] = low_sums[i] * 2 >= total    ? overlay_class::clipped_low
                     : high_sums[i] * 2 >= total ? overlay_class::clipped_high
                                                 : overlay_class::none;
    }
  };

  for (std::size_t y = 0; y < height; ++y) {
    const row_share share = down[y];
    if (share.row != screen_row) {
      emit();
      levels.advance();
      if (overlay) marks.advance();
      screen_row = share.row;
    }
    const auto first = static_cast<Sum>(share.share);
    const Sum rest = rows - first;
    levels.add(image.levels(y), first, rest);
    if (overlay) {
      marks.add(image.marks(y), static_cast<Mark>(first), static_cast<Mark>(rest));
    }
  }
  emit();
}

// Row `row` repeated factor times across, then factor - 1 times more down,
// into `out` from the start of the screen rows of image row y.
template <typename T>
void enlarge_row(const T* row, std::size_t width, std::size_t y, std::size_t factor, T* out) {
  const std::size_t out_width = width * factor;
  T* first_row = out + y * factor * out_width;
  for (std::size_t x = 0; x < width; ++x) std::fill_n(first_row + x * factor, factor, row[x]);
  for (std::size_t k = 1; k < factor; ++k) {
    std::memcpy(first_row + k * out_width, first_row, out_width * sizeof(T));
  }
}

// Each image pixel a square of factor x factor screen pixels.
void enlarge(picture_source& image, const picture_fit& fit, grey_picture& out) {
  const bool overlay = image.has_overlay();
  out.width = fit.width;
  out.height = fit.height;
  out.levels.resize(fit.width * fit.height);
  out.overlay.resize(overlay ? fit.width * fit.height : 0);
  for (std::size_t y = 0; y < image.height(); ++y) {
    enlarge_row(image.levels(y), image.width(), y, fit.factor, out.levels.data());
    if (overlay) enlarge_row(image.marks(y), image.width(), y, fit.factor, out.overlay.data());
  }
}

// A picture held whole, as a source.
class whole_picture final : public picture_source {
 public:
  explicit whole_picture(const grey_picture& picture) : picture_(picture) {}
  std::size_t width() const override { return picture_.width; }
  std::size_t height() const override { return picture_.height; }
  bool has_overlay() const override { return picture_.has_overlay(); }
  const std::uint8_t* levels(std::size_t y) override {
    return picture_.levels.data() + y * picture_.width;
  }
  const overlay_class* marks(std::size_t y) override {
    return picture_.overlay.data() + y * picture_.width;
  }

 private:
  const grey_picture& picture_;
};

}  // namespace

void fit_source(picture_source& source, std::size_t area_width, std::size_t area_height,
                grey_picture& out) {
  const std::size_t width = source.width();
  const std::size_t height = source.height();
  const picture_fit fit = fit_into(width, height, area_width, area_height);
  if (fit.width == 0) {
    out.width = out.height = 0;
    out.levels.clear();
    out.overlay.clear();
  } else if (fit.factor == 0) {
    // The narrowest sums that hold a column down one screen row: half as
    // much memory to go through.
    if (height < (std::uint64_t{1} << 16)) {
      reduce<std::uint32_t, std::uint16_t>(source, fit, out);
    } else if (height < (std::uint64_t{1} << 32) / 255) {
      reduce<std::uint32_t, std::uint32_t>(source, fit, out);
    } else {
      reduce<std::uint64_t, std::uint64_t>(source, fit, out);
    }
  } else {
    enlarge(source, fit, out);
  }
}

void fit_picture(const grey_picture& image, std::size_t area_width, std::size_t area_height,
                 grey_picture& out) {
  whole_picture source(image);
  fit_source(source, area_width, area_height, out);
}

grey_picture fit_picture(const grey_picture& image, std::size_t area_width,
                         std::size_t area_height) {
  grey_picture out;
  fit_picture(image, area_width, area_height, out);
  return out;
}

picture_point image_point(const picture_fit& fit, std::size_t x, std::size_t y) {
  // The centre of screen pixel x lies at (2x + 1) / 2W of the picture's width.
  const auto along = [](std::size_t at, std::size_t image, std::size_t screen) {
    if (screen == 0) return std::size_t{0};
    const std::uint64_t p = (2 * static_cast<std::uint64_t>(at) + 1) * image / (2 * screen);
    return static_cast<std::size_t>(std::min<std::uint64_t>(p, image - 1));
  };
  return {along(x, fit.image_width, fit.width), along(y, fit.image_height, fit.height)};
}

picture_rect actual_pixels_rect(std::size_t image_width, std::size_t image_height,
                                std::size_t area_width, std::size_t area_height,
                                picture_point centre) {
  const auto span = [](std::size_t image, std::size_t area, std::size_t at, std::size_t& start,
                       std::size_t& length) {
    length = std::min(image, area);
    if (length == 0) {
      start = 0;
      return;
    }
    at = std::min(at, image - 1);
    start = std::min(at - std::min(at, length / 2), image - length);
  };
  picture_rect rect;
  span(image_width, area_width, centre.x, rect.left, rect.width);
  span(image_height, area_height, centre.y, rect.top, rect.height);
  return rect;
}

grey_picture crop_picture(const grey_picture& image, const picture_rect& rect) {
  grey_picture out = blank_picture(rect.width, rect.height);
  if (image.has_overlay()) out.overlay.resize(rect.width * rect.height);
  for (std::size_t y = 0; y < rect.height; ++y) {
    const std::size_t from = (rect.top + y) * image.width + rect.left;
    std::copy_n(image.levels.begin() + static_cast<std::ptrdiff_t>(from), rect.width,
                out.levels.begin() + static_cast<std::ptrdiff_t>(y * rect.width));
    if (image.has_overlay()) {
      std::copy_n(image.overlay.begin() + static_cast<std::ptrdiff_t>(from), rect.width,
                  out.overlay.begin() + static_cast<std::ptrdiff_t>(y * rect.width));
    }
  }
  return out;
}

}  // namespace rawstretch
