// SPDX-License-Identifier: MIT
#include "status_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace rawstretch {

namespace {

// Builds two texts for the tuning screen: a status line fitted to a width, and a help box laid
// over screen text already made. status_fields turns the counts and bounds into separate fields,
// with percent writing the shares, and status_line joins as many as fit. write_help works apart
// from these: it splits the text into lines, replaces those the box falls on and joins them again,
// leaving the last line, the status line, as it was.
std::string percent(std::uint64_t part, std::uint64_t total) {
  char text[32];
  (void)std::snprintf(
      text, sizeof text, "%.2f%%",
      total == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(total));
  return text;
}

// The status line's fields, each with the space that goes before it: the
// bounds, the notes given, the shares of pixels at or beyond the low and the
// high bound (those become 1 and 254), and which picture is shown.
std::vector<std::string> status_fields(const level_counts& counts, stretch_bounds bounds,
                                       bool before, std::size_t zoom,
                                       const std::vector<std::string>& notes) {
  // The order matters: status_line gives up fields from the end on a narrow screen, so the bounds
  // are the last to go.
  std::vector<std::string> fields = {"low " + std::to_string(bounds.low),
                                     "  high " + std::to_string(bounds.high)};
  fields.insert(fields.end(), notes.begin(), notes.end());
  // With equal bounds a level at the bound would count at both ends, so the shares are left out.
  if (bounds.low == bounds.high) {
    fields.emplace_back("  equal: every pixel becomes 1");
  } else {
    std::uint64_t at_low = 0;
    std::uint64_t at_high = 0;
    // For low 200 and high 50, levels 200..255 count at the low bound and 0..50 at the high one.
    // As the bounds differ here, no level counts at both.
    const bool inverted = bounds.low > bounds.high;
    for (std::int32_t v = 0; v < 256; ++v) {
      const std::uint64_t n = counts.count[v];
      if (inverted ? v >= bounds.low : v <= bounds.low) at_low += n;
      if (inverted ? v <= bounds.high : v >= bounds.high) at_high += n;
    }
    const std::uint64_t total = counts.total();
    fields.push_back("  clipped " + percent(at_low, total) + " / " + percent(at_high, total));
    if (inverted) fields.emplace_back(" inverted");
  }
  std::string picture = before ? "  picture: as in the file" : "  picture: stretched";
  // 0 stands for no zoom to report.
  if (zoom > 0) picture += ", zoom 1:" + std::to_string(zoom);
  fields.push_back(picture);
  return fields;
}

// The keys and mouse actions, as the help shows them.
const char* const help_lines[] = {
    "rawhist --tune: keys and mouse (any key closes this help)",
    "Left, Right     the low bound down or up by 1 (by 10 with Shift)",
    "Down, Up        the high bound down or up by 1 (by 10 with Shift)",
    "PgDn, PgUp      the high bound down or up by 10",
    "mouse           a press on the histogram or on the marks under it sets",
    "                the nearer bound to the level there; a drag moves it",
    "a               back to the suggested bounds",
    "p               clip 0.5%, 1%, 2% or 5% at each end, in turn",
    "s               swap the bounds (an inverted stretch)",
    "c               the clipped pixels: blue at the low bound, red at the",
    "                high one (v, ^ in ascii), where half or more reach it",
    "b               the picture as the file holds it, or stretched",
    "l               the histogram's counts on a linear or a log scale",
    "Enter           accept: write the bounds and exit",
    "q, Esc, Ctrl-C  leave without choosing",
    "Ctrl-Z          suspend (not on Windows)",
    "Over the picture, the level under the pointer shows, and:",
    "[, ]            the low, the high bound to the lowest, highest there",
    "drag            a region: p and the suggested bounds from it; a: all",
    "z               in pixels: actual pixels around the point pressed, a",
    "                drag there moving them; z again: the whole picture",
};

}  // namespace

// Tries the full fields with ever shorter legends, and falls back to leading fields without a
// legend.
std::string status_line(const level_counts& counts, stretch_bounds bounds, bool before,
                        std::size_t zoom, const std::vector<std::string>& notes,
                        std::size_t width) {
  // Longest first, as the first that fits is taken.
  static const char* const legends[] = {
      "   ? help  arrows, mouse: bounds  Enter: accept  q: quit",
      "   ? help  Enter: accept  q: quit",
      "   ? help",
  };
  const std::vector<std::string> fields = status_fields(counts, bounds, before, zoom, notes);
  std::string text;
  for (const std::string& field : fields) text += field;
  for (const char* legend : legends) {
    std::string line = text + legend;
    if (line.size() <= width) return line;
  }
  std::string line;
  for (const std::string& field : fields) {
    // Stops at the first field too long instead of skipping it, so what is shown is an unbroken
    // run from the start. If not even the first fits, the line is empty.
    if (line.size() + field.size() > width) break;
    line += field;
  }
  return line;
}

// The text must hold at least the status line, and each line, the last included, must end in a
// newline: the split steps past that newline and the count of rows leaves out the last line.
void write_help(std::string& text, std::size_t columns) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::size_t inner = 0;
  for (const char* line : help_lines) inner = std::max(inner, std::string(line).size());
  std::vector<std::string> box;
  const std::string border = "+" + std::string(inner + 2, '-') + "+";
  box.push_back(border);
  for (const char* line : help_lines) {
    std::string row = "| " + std::string(line);
    // Padded so that a row is as wide as the border: inner + 2 here and 2 for the closing edge,
    // against inner + 2 dashes and two corners.
    row.resize(inner + 2, ' ');
    box.push_back(row + " |");
  }
  box.push_back(border);
  const std::size_t rows = lines.size() - 1;  // the status line stays
  // The box has 23 rows, the 21 help lines and two borders. Over 39 rows it starts at row 8; where
  // there are fewer rows than 23 it starts at 0 and loses its lower end.
  const std::size_t top = rows > box.size() ? (rows - box.size()) / 2 : 0;
  const std::size_t left = columns > box.front().size() ? (columns - box.front().size()) / 2 : 0;
  for (std::size_t i = 0; i < box.size() && top + i < rows; ++i) {
    // The whole line is replaced, so what stood beside the box goes too. Cutting at columns keeps
    // a box wider than the screen from running over.
    lines[top + i] = (std::string(left, ' ') + box[i]).substr(0, columns);
  }
  text.clear();
  for (const std::string& line : lines) text += line + "\n";
}

}  // namespace rawstretch
