// SPDX-License-Identifier: MIT
#include "rawhist_run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cell_histograms.h"
#include "console.h"
#include "failure.h"
#include "held_image.h"
#include "histogram.h"
#include "input_spool.h"
#include "line_reader.h"
#include "line_splitter.h"
#include "map_kernels.h"
#include "picture_graphics.h"
#include "preview.h"
#include "preview_pixels.h"
#include "quote.h"
#include "raw_files.h"
#include "rawhist_options.h"
#include "rawhist_report.h"
#include "stop.h"
#include "terminal_hints.h"
#include "tune_run.h"
#include "tune_terminal.h"
#include "tune_view.h"

namespace rawstretch {

namespace {

// The levels of the full lines. The bytes of a line that comes split are
// counted apart until it is complete, so no line is ever held in memory.
class level_counter final : public line_sink {
 public:
  explicit level_counter(std::uint64_t line_length) : line_length_(line_length) {}
  void whole_lines(const std::uint8_t* data, std::size_t count) override {
    count_levels(data, static_cast<std::size_t>(count * line_length_), counts_);
  }
  void line_part(const std::uint8_t* data, std::size_t size, std::uint64_t) override {
    count_levels(data, size, pending_);
  }
  void line_end() override {
    for (int v = 0; v < 256; ++v) counts_.count[v] += pending_.count[v];
    pending_ = level_counts{};
  }
  const level_counts& counts() const { return counts_; }

 private:
  std::uint64_t line_length_;
  level_counts counts_;
  level_counts pending_;  // the line not yet complete
};

// The version, then the lookup kernel both tools use on this processor and
// every kernel it could run, so a user can tell which one a run uses.
std::string version_text() {
  std::string text = "rawhist " RAWSTRETCH_VERSION "\nmap kernel: ";
  text += selected_kernel().name;
  text += " (available:";
  for (const map_kernel& kernel : available_kernels()) text += std::string(" ") + kernel.name;
  return text + ")\n";
}

// The preview the options ask for, sized for the terminal `out` is.
std::optional<preview> make_preview(const rawhist_options& options, const input_file& in,
                                    const std::optional<stretch_table>& stretch, std::FILE* out) {
  if (!options.preview || options.line_length == 0) return std::nullopt;
  const terminal_size terminal = size_of_terminal(out);
  const preview_size size =
      preview_size_for(options.width, options.height, terminal.columns, terminal.rows);
  colour_mode mode =
      options.preview_mode.value_or(automatic_mode_from_environment(is_terminal(out)));
  if (mode != colour_mode::ascii && !enable_escapes(out)) mode = colour_mode::ascii;
  const auto length = static_cast<std::uint64_t>(options.line_length);
  // The height limit needs the number of lines before they are read: a
  // regular file's size tells it; for anything else it is not known (0).
  const std::uint64_t expected =
      in.is_regular() ? std::min<std::uint64_t>(in.size() / length, max_lines) : 0;
  return preview(length, expected, size.width, size.height, mode, stretch);
}

// The histograms --tune draws from, sized for the picture's room on the
// terminal's screen in the layout that shows it larger, and for the lines
// that come.
cell_histograms_builder make_cell_histograms_builder(const rawhist_options& options,
                                                     const input_file& in,
                                                     const tune_terminal& terminal) {
  const terminal_size screen = terminal.size();
  const auto length = static_cast<std::uint64_t>(options.line_length);
  // A regular file that reports no full line (as /proc files do) may hold
  // any number: it is taken as unknown (0), as a pipe is.
  const std::uint64_t reported = in.is_regular() ? in.size() / length : 0;
  const std::uint64_t expected = std::min<std::uint64_t>(reported, max_lines);
  const terminal_size cells = picture_cells_for(screen, length, expected);
  cell_histograms_builder builder(length, expected, cells.columns, cells.rows);
  builder.size_by_lines([screen, length](std::uint64_t lines) {
    const terminal_size chosen = picture_cells_for(screen, length, lines);
    return std::pair<int, int>{chosen.columns, chosen.rows};
  });
  return builder;
}

// The image held for a picture in the terminal's own graphics, where it may
// be drawn so: a protocol named, or the terminal to be asked. A regular
// file too large to hold is read again for each picture; so is a pipe,
// from the copy `spool` is made to keep of it, where that can be made.
std::optional<held_image_builder> make_held_image_builder(const rawhist_options& options,
                                                          input_file& in,
                                                          const terminal_hints& hints,
                                                          std::optional<input_spool>& spool) {
  if (!pixels_possible(options.graphics, hints)) return std::nullopt;
  const auto length = static_cast<std::uint64_t>(options.line_length);
  const std::uint64_t reported = in.is_regular() ? in.size() / length : 0;
  input_file* again = in.is_regular() ? &in : nullptr;
  if (again == nullptr && length <= held_longest_line) {
    spool.emplace(in.name());
    again = spool->file();
  }
  return held_image_builder(length, std::min<std::uint64_t>(reported, max_lines),
                            static_cast<std::uint64_t>(max_lines), again);
}

// Why the picture is not in the terminal's pixels where the copy of a pipe
// too large to hold could not be made; empty otherwise.
std::string without_pixels_because(const std::optional<input_spool>& spool,
                                   const std::optional<held_image>& image) {
  return spool && !spool->complete() && !image ? spool->why() : std::string();
}

void write_bounds(std::FILE* out, stretch_bounds bounds) {
  print(out, std::to_string(bounds.low) + " " + std::to_string(bounds.high) + "\n");
}

// How long the image may load before the terminal says that it is loading.
constexpr std::chrono::milliseconds loading_notice_after{500};

// Says on the terminal that the image is loading, once loading it has taken
// loading_notice_after: before a read that would wait beyond that, or after
// reads that together took that long.
class loading_notice {
 public:
  loading_notice(tune_terminal& terminal, const input_file& in) : terminal_(terminal), in_(in) {}

  // Before each read.
  void before_read() {
    if (said_) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        began_ + loading_notice_after - std::chrono::steady_clock::now());
    if (left.count() > 0 && in_.readable_within(static_cast<int>(left.count()))) return;
    terminal_.say_loading();
    said_ = true;
  }

 private:
  tune_terminal& terminal_;
  const input_file& in_;
  std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
  bool said_ = false;
};

}  // namespace

void run_rawhist(const std::vector<std::string>& args, std::FILE* out) {
  // A stop puts back the terminal of --tune; a reader of standard output
  // that has gone is a failed write, reported with status 1, as any other.
  catch_stop_signals();
  const rawhist_options options = parse_rawhist_options(args);
  if (options.help) return print(out, rawhist_usage);
  if (options.version) return print(out, version_text());

  if (options.tune && options.line_length == 0) {
    throw failure(exit_bad_usage, "--tune", "needs lines of 1 pixel or more");
  }
  // The terminal is opened first, to refuse at once where there is none.
  std::optional<tune_terminal> terminal;
  if (options.tune) {
    if (dumb_terminal(environment_hints().term.c_str())) {
      throw failure(exit_bad_usage, "--tune", "a dumb terminal (TERM=dumb) cannot show the view");
    }
    terminal.emplace();
    // Before the input is opened, which may wait (a named pipe).
    terminal->hold_keys();
  }
  input_file in(options.file);
  // The preview shows the levels rawstretch would write.
  std::optional<stretch_table> table;
  if (options.stretch) table = make_stretch_table(build_level_table(), *options.stretch);
  std::optional<preview> picture = make_preview(options, in, table, out);
  std::optional<cell_histograms_builder> cells;
  if (terminal) cells = make_cell_histograms_builder(options, in, *terminal);
  const terminal_hints& hints = environment_hints();
  // The file's levels, to stretch for each picture: for --tune, and for
  // --preview on a terminal (a file or a pipe gets characters).
  std::optional<held_image_builder> held;
  std::optional<input_spool> spool;
  if ((terminal || (picture && is_terminal(out))) && options.line_length > 0) {
    held = make_held_image_builder(options, in, hints, spool);
  }
  // One splitter hands the lines to everything that reduces them: the
  // level counts (the cell histograms count them too), the held image, the
  // preview.
  const auto length = static_cast<std::uint64_t>(options.line_length);
  level_counter counter(length);
  std::vector<line_sink*> sinks;
  sinks.push_back(cells ? static_cast<line_sink*>(&*cells) : &counter);
  if (held) sinks.push_back(&*held);
  if (picture) sinks.push_back(&*picture);
  line_splitter splitter(length);
  line_reader reader(in, options.line_length, line_reader::mode::as_read);
  std::optional<loading_notice> notice;
  if (terminal) notice.emplace(*terminal, in);
  for (;;) {
    if (notice) notice->before_read();
    const line_reader::piece p = reader.next();
    if (p.size == 0) break;
    if (spool) spool->add(p.data, p.size);
    splitter.add(p.data, p.size, sinks);
  }
  if (reader.changed()) throw reader.change_failure("");
  level_counts counts = counter.counts();
  std::optional<cell_histograms> cell_counts;
  if (cells) {
    cell_counts = cells->finish();
    const std::array<std::uint64_t, 256> totals = cell_counts->level_totals();
    std::copy(totals.begin(), totals.end(), counts.count);
  }

  image_summary image;
  image.line_length = static_cast<std::uint64_t>(options.line_length);
  image.lines = reader.full_lines();
  // Only the text report counts what lies beyond the lines used, and only
  // where the input's end is known: an endless input must still end the run.
  if (options.report && !options.tsv) image.rest_not_counted = !reader.skip_rest();
  image.ignored_bytes = reader.ignored_bytes();
  if (options.print_bounds || options.tune) {
    std::string why;
    const std::optional<stretch_bounds> suggested =
        suggested_bounds(counts, options.clip_percent, &why);
    if (options.print_bounds) {
      if (!suggested)
        throw failure(exit_io_error, quoted_if_needed(options.file),
                      "no bounds to suggest: " + why);
      return write_bounds(out, *suggested);
    }
    if (counts.total() == 0)
      throw failure(exit_io_error, quoted_if_needed(options.file), "no pixels to show");
    // Equal suggested bounds are where the view starts all the same: it
    // shows what they do.
    const stretch_bounds start_at =
        suggested.value_or(stretch_bounds{level_from_bottom(counts, options.clip_percent),
                                          level_from_top(counts, options.clip_percent)});
    tune_setup setup;
    setup.start = options.stretch.value_or(start_at);
    setup.suggested = start_at;
    setup.clip_percent = options.clip_percent;
    setup.mode = options.preview_mode;
    setup.graphics = options.graphics;
    setup.hints = hints;
    std::optional<held_image> pixels;
    if (held) pixels = finish_with_spool(*held, spool ? &*spool : nullptr);
    if (!without_pixels_because(spool, pixels).empty()) {
      setup.picture_note = "  half blocks: no temporary copy (" + spool->cause() + ")";
    }
    const stretch_bounds chosen = run_tune(*terminal, *cell_counts, pixels, counts, setup);
    return write_bounds(out, chosen);
  }
  if (table) counts = stretched(counts, *table);
  if (options.tsv) return print(out, tsv_report(counts));
  std::string text;
  if (options.report) {
    text = text_report(report_request{options.file, options.stretch, options.clip_percent,
                                      options.clip_text, options.bins},
                       image, counts);
  }
  if (options.preview) {
    // In the terminal's own graphics, where it has them.
    std::optional<pixel_preview> pixels;
    std::optional<held_image> levels;
    if (held && image.lines > 0) levels = finish_with_spool(*held, spool ? &*spool : nullptr);
    const std::string note = without_pixels_because(spool, levels);
    if (levels) {
      pixels = preview_in_pixels(*levels, options.stretch, options.graphics, hints, options.width,
                                 options.height, out);
    }
    if (options.report) {
      if (image.lines == 0) {
        text += no_preview_heading("no full line");
      } else if (!picture) {
        text += no_preview_heading("lines of 0 pixels");
      } else if (pixels) {
        text += pixels->heading;
      } else {
        text += preview_heading(picture->columns(), picture->mode(), note);
      }
    }
    if (pixels) {
      text += pixels->picture;
    } else if (picture) {
      text += picture->finish();
    }
  }
  print(out, text);
}

}  // namespace rawstretch
