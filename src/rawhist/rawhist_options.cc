// SPDX-License-Identifier: MIT
#include "rawhist_options.h"

#include <optional>

#include "failure.h"
#include "histogram.h"
#include "numbers.h"
#include "quote.h"

namespace rawstretch {

// Holds the help text and turns the argument words into one rawhist_options value. The parser
// walks the words once, storing options and collecting positional words, then checks combinations,
// settles how --preview, --graphics and --tune act on each other, and last reads the file and the
// line length. Rejections are thrown, so a caller never receives half-checked options, except that
// --help and --version return before the combination checks. The ranges and defaults in the text
// are written out again in the parser and in the struct's initial values, so a change to one needs
// the other.
const char* const rawhist_usage =
    "Usage: rawhist [options] FILE LINE_LENGTH\n"
    "       rawhist --print-bounds [--clip PERCENT] FILE LINE_LENGTH\n"
    "       rawhist --tune [--clip PERCENT] [--stretch LOW HIGH] FILE LINE_LENGTH\n"
    "Shows the level histogram of a raw 8-bit image (one byte per pixel, LINE_LENGTH\n"
    "pixels per line, no header): size, minimum, maximum, mean, median,\n"
    "percentiles, bounds to give rawstretch, and a bar chart. Like rawstretch it\n"
    "reads only full lines, at most 10,000 of them.\n"
    "\n"
    "Options:\n"
    "  --clip PERCENT     share of pixels to clip at each end for the suggested\n"
    "                     bounds, 0 to 50 (default 0.5)\n"
    "  --bins N           bars in the chart, 1 to 256 (default 32)\n"
    "  --stretch LOW HIGH show the image as rawstretch would write it with these\n"
    "                     bounds (also --stretch=LOW,HIGH)\n"
    "  --format=FORMAT    text (default) or tsv: one 'level<TAB>count' line for\n"
    "                     each of the 256 levels\n"
    "  --preview[=MODE]   draw the image in the terminal (with --stretch, as\n"
    "                     rawstretch would write it): in its real pixels where\n"
    "                     the terminal has graphics, else in characters; MODE\n"
    "                     (truecolor, 256 or ascii, chosen from the terminal when\n"
    "                     left out) draws it in characters of those colours\n"
    "  --graphics=HOW     how --preview and --tune draw the picture: auto (the\n"
    "                     default: the terminal's own graphics where it has them,\n"
    "                     else half blocks), kitty, iterm or sixel (that\n"
    "                     protocol), blocks (half blocks), ascii (characters)\n"
    "  --width N          preview at most N characters wide, 8 to 10000 (default:\n"
    "                     the terminal's width, else 80)\n"
    "  --height N         preview at most N lines high, 1 to 10000 (default: the\n"
    "                     terminal's height less 2, else 40)\n"
    "  --no-report        show the preview alone\n"
    "  --print-bounds     write only the suggested bounds, as 'LOW HIGH'\n"
    "  --tune             choose the bounds by eye in a full-screen view of the\n"
    "                     stretched image (from the suggested bounds, or\n"
    "                     --stretch): Left/Right move the low bound, Down/Up the\n"
    "                     high one, by 10 with Shift; PgUp/PgDn move the high\n"
    "                     bound by 10; a: the suggested bounds; s: swap them;\n"
    "                     z: actual pixels around the point last pressed on the\n"
    "                     picture in pixels, or the whole picture; over the\n"
    "                     picture, the level under the pointer shows, [ and ]\n"
    "                     set the low and the high bound from it, and a drag\n"
    "                     marks a region the suggested bounds come from;\n"
    "                     Enter writes 'LOW HIGH'; q, Esc or Ctrl-C leave;\n"
    "                     --preview=MODE picks its colours; ? shows every key\n"
    "  --help             show this help and exit\n"
    "  --version          show the version and the lookup kernel in use, and exit\n"
    "\n"
    "Exit status: 0 success, 1 the file could not be read or gives no bounds,\n"
    "the output could not be written, or --tune was left without choosing, 2 bad\n"
    "arguments or no terminal.\n";

namespace {

// Being [[noreturn]], it ends the failing branch: after a check that calls it, the optional just
// tested is known to hold a value and can be read.
[[noreturn]] void bad(const std::string& what, const std::string& why) {
  throw usage_failure(what, why);
}

// Both ends of the range are allowed: for --width, 8 passes and 7 is refused. A word that does not
// parse gets the same message as one out of range.
std::int32_t integer_argument(const std::string& what, const std::string& word,
                              std::int32_t minimum, std::int32_t maximum) {
  const std::optional<std::int32_t> value = parse_int32(word);
  if (!value || *value < minimum || *value > maximum) {
    bad(what, quoted(word) + " is not a whole number from " + std::to_string(minimum) + " to " +
                  std::to_string(maximum));
  }
  return *value;
}

exact_percent percent_argument(const std::string& what, const std::string& word) {
  // Decimal numbers, with an exponent if need be (as the report may print
  // them), held exactly as their digits give them: no hexadecimal,
  // infinities or NaN.
  bool too_fine = false;
  const std::optional<exact_percent> share = parse_percent(word, &too_fine);
  // Tested before the general check, so that a number with too many decimals is told the real
  // reason.
  if (too_fine) {
    bad(what, quoted(word) + " has more than " + std::to_string(max_percent_decimals) +
                  " decimal places");
  }
  // {50, 0} is 50 with no decimals, as {5, 1} is 0.5. The comparison is strict, so 50 itself is
  // accepted.
  if (!share || exact_percent{50, 0} < *share) {
    bad(what, quoted(word) + " is not a number from 0 to 50");
  }
  return *share;
}

// --stretch=LOW,HIGH: the two bounds in one word.
stretch_bounds attached_bounds(const std::string& what, const std::string& word) {
  // Only the first comma splits: '60,90' gives 60 and 90, while '1,2,3' leaves '2,3' as the word
  // for the high bound.
  const std::size_t comma = word.find(',');
  if (comma == std::string::npos) {
    bad(what, "takes LOW and HIGH as two words (--stretch LOW HIGH) or as --stretch=LOW,HIGH");
  }
  // The range is all of int32, and LOW may be above HIGH. Braces evaluate from left to right, so a
  // bad LOW is reported before a bad HIGH.
  return {integer_argument(what, word.substr(0, comma), INT32_MIN, INT32_MAX),
          integer_argument(what, word.substr(comma + 1), INT32_MIN, INT32_MAX)};
}

}  // namespace

// Where an option with a value is repeated, the last one counts, but each is checked as it is
// read. The walk does not stop at --help, so an unknown option after it still throws.
rawhist_options parse_rawhist_options(const std::vector<std::string>& args) {
  rawhist_options options;
  std::vector<std::string> positional;
  // Tells an explicit --graphics=auto from the default. Only without --graphics does
  // --preview=MODE decide how the picture is drawn, and only with it is --preview or --tune
  // required.
  bool graphics_given = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A single dash is positional, and so is a negative number such as -5, which then fails as a
    // line length with the range in the message rather than as an unknown option. After '--' every
    // word is positional.
    if (options_ended || arg.size() < 2 || arg[0] != '-' || (arg[1] != '-' && parse_int32(arg))) {
      positional.push_back(arg);
      continue;
    }
    std::string name = arg;
    std::optional<std::string> attached;
    // Splits at the first '=' only. '--format=' has an attached value that is empty, which differs
    // from having none.
    const std::size_t equals = arg.find('=');
    if (equals != std::string::npos) {
      name = arg.substr(0, equals);
      attached = arg.substr(equals + 1);
    }
    // Takes the attached value, else the next word, moving i on so that the loop does not read
    // that word again. The next word is taken even if it starts with a dash: in '--clip --bins',
    // '--bins' is the percentage, and is refused as such.
    auto value = [&](const std::string& option) -> std::string {
      if (attached) return *attached;
      if (i + 1 >= args.size()) bad(option, "needs a value");
      return args[++i];
    };
    if (name == "--") {
      options_ended = true;
    } else if (name == "--help" && !attached) {
      options.help = true;
    } else if (name == "--version" && !attached) {
      options.version = true;
    } else if (name == "--preview") {
      options.preview = true;
      // A mode is read only when attached: in '--preview 256' the 256 is a positional word.
      if (attached) {
        options.preview_mode = colour_mode_named(*attached);
        if (!options.preview_mode) bad(name, quoted(*attached) + " is not truecolor, 256 or ascii");
      }
    } else if (name == "--graphics") {
      const std::string how = value(name);
      const std::optional<graphics_request> request = graphics_request_named(how);
      if (!request) {
        bad(name, quoted(how) + " is not auto, kitty, iterm, sixel, blocks or ascii");
      }
      options.graphics = *request;
      graphics_given = true;
    } else if (name == "--width") {
      options.width = integer_argument(name, value(name), 8, 10000);
    } else if (name == "--height") {
      options.height = integer_argument(name, value(name), 1, 10000);
    } else if (name == "--no-report" && !attached) {
      options.report = false;
    } else if (name == "--clip") {
      options.clip_text = value(name);
      options.clip_percent = percent_argument(name, options.clip_text);
    } else if (name == "--bins") {
      options.bins = integer_argument(name, value(name), 1, 256);
    } else if (name == "--format") {
      const std::string format = value(name);
      if (format != "text" && format != "tsv") bad(name, quoted(format) + " is not text or tsv");
      options.tsv = format == "tsv";
    } else if (name == "--print-bounds" && !attached) {
      options.print_bounds = true;
    } else if (name == "--tune" && !attached) {
      options.tune = true;
    } else if (name == "--stretch" && attached) {
      options.stretch = attached_bounds(name, *attached);
    } else if (name == "--stretch") {
      // Both words must exist before either is read. They are taken as they stand, so '--stretch
      // -20 300' works, and i moves past them only once both have parsed.
      if (i + 2 >= args.size()) bad(name, "needs two values, LOW and HIGH");
      const std::int32_t low = integer_argument(name, args[i + 1], INT32_MIN, INT32_MAX);
      const std::int32_t high = integer_argument(name, args[i + 2], INT32_MIN, INT32_MAX);
      options.stretch = stretch_bounds{low, high};
      i += 2;
    } else {
      bad(quoted(arg), "unknown option (see --help)");
    }
  }
  // Leaves before the checks below, so that --help needs neither a file nor a line length and
  // works beside options that conflict.
  if (options.help || options.version) return options;
  // These checks wait until all words are read, so the order of options on the command line does
  // not matter. With both flags set, --print-bounds is the one named.
  for (const auto& [chosen, option] :
       {std::pair{options.print_bounds, "--print-bounds"}, std::pair{options.tune, "--tune"}}) {
    if (!chosen) continue;
    if (options.tsv) bad(option, "cannot be combined with --format=tsv");
    if (!options.report) bad(option, "cannot be combined with --no-report");
  }
  if (options.print_bounds && options.preview) {
    bad("--print-bounds", "cannot be combined with --preview");
  }
  if (graphics_given && !options.preview && !options.tune) {
    bad("--graphics", "needs --preview or --tune");
  }
  // --preview=MODE draws in characters, unless --graphics names a protocol;
  // --graphics=ascii draws in ascii, and half blocks need colours.
  if (options.preview_mode) {
    const bool ascii = *options.preview_mode == colour_mode::ascii;
    if (options.graphics == graphics_request::ascii && !ascii) {
      bad("--graphics=ascii", "cannot be combined with --preview=" +
                                  std::string(colour_mode_name(*options.preview_mode)));
    }
    if (options.graphics == graphics_request::blocks && ascii) {
      bad("--graphics=blocks", "cannot be combined with --preview=ascii");
    }
    // '--preview=256' alone becomes blocks and '--preview=ascii' becomes ascii, while
    // '--preview=256 --graphics=sixel' keeps sixel and the mode.
    if (!graphics_given) {
      options.graphics = ascii ? graphics_request::ascii : graphics_request::blocks;
    }
  }
  // Has to follow the conflict checks: set earlier, it would overwrite the mode in '--preview=256
  // --graphics=ascii' and hide the clash. Without it, a plain '--preview --graphics=ascii' would
  // leave the mode to be chosen automatically.
  if (options.graphics == graphics_request::ascii) options.preview_mode = colour_mode::ascii;
  // --preview=MODE picks the colours of the --tune view, which is the preview.
  if (options.tune) options.preview = false;
  if (options.print_bounds && options.tune) bad("--tune", "cannot be combined with --print-bounds");
  if (options.print_bounds && options.stretch) {
    bad("--print-bounds", "cannot be combined with --stretch");
  }
  if (options.tune && options.stretch) {
    // Checked here and not while parsing, because --tune may come after --stretch. Either bound
    // can fail; -255 and 510 pass, 511 does not.
    for (std::int32_t bound : {options.stretch->low, options.stretch->high}) {
      if (bound < -255 || bound > 510) {
        bad("--stretch",
            "with --tune, bounds from -255 to 510 ('" + std::to_string(bound) + "' is not)");
      }
    }
  }
  if (!options.report && !options.preview) bad("--no-report", "needs --preview");
  if (options.preview && options.tsv) bad("--preview", "cannot be combined with --format=tsv");
  // Counted after the option checks, so a conflict between options is reported before a missing
  // file or line length.
  if (positional.size() != 2) {
    bad("usage", "rawhist [options] FILE LINE_LENGTH (see --help)");
  }
  options.file = positional[0];
  // 0 is accepted here, so code that needs a positive line length, as the preview does, depends on
  // its caller to deal with 0 first.
  options.line_length = integer_argument("line length", positional[1], 0, INT32_MAX);
  return options;
}

}  // namespace rawstretch
