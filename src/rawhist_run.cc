/*
 * Counts the byte levels in the complete lines of a raw image and writes one report of them.
 * Options are parsed first, and help or version returns before the image is opened. The report is
 * written only after reading ends, so a failed read leaves no partial output.
 */
#include "rawhist_run.h"

#include <cerrno>

#include "console_text.h"
#include "failure.h"
#include "histogram.h"
#include "line_reader.h"
#include "raw_files.h"
#include "rawhist_options.h"
#include "rawhist_report.h"

namespace rawstretch {

namespace {

void write_all(std::FILE* out, const std::string& text) {
  // Cleared so that a stale error is not reported; where a failure sets none, EIO stands in.
  errno = 0;
  if (!write_text(out, text) || std::fflush(out) == EOF) {
    const int error = errno != 0 ? errno : EIO;
    throw io_failure("standard output", error);
  }
}

void add(level_counts& into, level_counts& from) {
  for (int v = 0; v < 256; ++v) into.count[v] += from.count[v];
  from = level_counts{};
}

}  // namespace

void run_rawhist(const std::vector<std::string>& args, std::FILE* out) {
  const rawhist_options options = parse_rawhist_options(args);
  if (options.help) return write_all(out, rawhist_usage);
  if (options.version) return write_all(out, "rawhist " RAWSTRETCH_VERSION "\n");

  input_file in(options.file);
  // The bytes of a line are counted as they arrive, into `pending` until the
  // line is complete, so no line is ever held in memory.
  line_reader reader(in, options.line_length, line_reader::mode::as_read);
  level_counts counts;
  level_counts pending;
  for (line_reader::piece p = reader.next(); p.size > 0; p = reader.next()) {
    // With size 10 and whole 8, 8 bytes join `pending` and move to `counts`, and the last 2 start
    // `pending` afresh. Bytes still pending after the loop are left out of the report.
    if (p.whole > 0) {
      count_levels(p.data, p.whole, pending);
      add(counts, pending);
    }
    count_levels(p.data + p.whole, p.size - p.whole, pending);
  }
  if (reader.changed()) throw reader.change_failure("");
  reader.skip_rest();

  image_summary image;
  image.line_length = static_cast<std::uint64_t>(options.line_length);
  image.lines = reader.full_lines();
  image.ignored_bytes = reader.ignored_bytes();
  if (options.stretch)
    counts = stretched(counts, make_stretch_table(build_level_table(), *options.stretch));
  write_all(out, options.tsv ? tsv_report(counts) : text_report(options, image, counts));
}

}  // namespace rawstretch
