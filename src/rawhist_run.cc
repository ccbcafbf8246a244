#include "rawhist_run.h"

#include <cerrno>

#include "failure.h"
#include "histogram.h"
#include "line_reader.h"
#include "raw_files.h"
#include "rawhist_options.h"
#include "rawhist_report.h"

namespace rawstretch {

namespace {

void write_all(std::FILE* out, const std::string& text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) == EOF) {
    throw io_failure("standard output", errno != 0 ? errno : EIO);
  }
}

}  // namespace

void run_rawhist(const std::vector<std::string>& args, std::FILE* out) {
  const rawhist_options options = parse_rawhist_options(args);
  if (options.help) return write_all(out, rawhist_usage);
  if (options.version) return write_all(out, "rawhist " RAWSTRETCH_VERSION "\n");

  input_file in(options.file);
  line_reader reader(in, options.line_length);
  level_counts counts;
  for (line_reader::piece p = reader.next(); p.size > 0; p = reader.next()) {
    count_levels(p.data, p.size, counts);
  }
  if (reader.whole_line_bytes() < reader.delivered()) {
    // Its last piece ended inside a line, whose pixels are already counted.
    throw failure(exit_io_error, "input file " + quoted(options.file),
                  "shrank while it was read; run again");
  }
  image_summary image;
  image.line_length = static_cast<std::uint64_t>(options.line_length);
  image.lines = options.line_length == 0 ? max_lines : reader.delivered() / image.line_length;
  image.ignored_bytes = reader.ignored_bytes();
  if (options.stretch)
    counts = stretched(counts, make_stretch_table(build_level_table(), *options.stretch));
  write_all(out, options.tsv ? tsv_report(counts) : text_report(options, image, counts));
}

}  // namespace rawstretch
