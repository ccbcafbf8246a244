#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The terminal graphics in real terminals, as a person sees them: each
terminal runs under Xvfb (a virtual X server on a display number it picks
itself, so that runs side by side do not clash), shows a picture with
tests/graphics_show, and a screenshot of the screen is read back and
compared with what was meant, every pixel: the kitty protocol in kitty,
iTerm2 images and sixel in mlterm, sixel in xterm (as a VT340 with 256
colour registers). For sixel, each terminal's mapping of a colour percent
to an 8-bit level is measured first from a ramp of all 101 percents and
must be the one this test expects of it. After a key the picture is erased
(kitty's image deleted, the screen cleared elsewhere) and no pixel of it
may be left. The terminals' answers to the graphics queries are checked
too, and the protocol chosen from them.

Every wait has a deadline; a wait for a status file fails at once if its
terminal ends first, saying what the terminal and graphics_show printed;
every process started (Xvfb, the terminals and what they run) is ended
with its process group, whatever happens, a failed setUpClass too. Without
Xvfb, ImageMagick's import or xdotool the test prints one line saying so
and exits 77 (skipped); a terminal that is not installed skips its tests.

Usage: graphics_terminal_test.py GRAPHICS_SHOW SAMPLE_RAW [unittest options]
       graphics_terminal_test.py --record GRAPHICS_SHOW   (prints each
       terminal's replies, for the unit tests' recordings)
"""
import os
import shutil
import sys
import tempfile
import unittest

from harness.screenshots import find_picture, meant, region_is_uniform, sixel_percent
from harness.x_display import (START_DEADLINE, DRAW_DEADLINE, TERMINALS, Display, Terminal,
                               read_status, tools_present, wait_for)

SHOW = SAMPLE = None


class TerminalGraphics(unittest.TestCase):
    display = None

    @classmethod
    def setUpClass(cls):
        # Class cleanups run even where setUpClass fails part way.
        cls.scratch = tempfile.mkdtemp(prefix="graphics-terminal-")
        cls.addClassCleanup(shutil.rmtree, cls.scratch, ignore_errors=True)
        cls.display = Display()
        cls.addClassCleanup(cls.display.close)
        # The sample (levels 108 to 132) spread over all levels, as a
        # stretch would; the pixels at the ends are clipped.
        with open(SAMPLE, "rb") as f:
            sample = f.read()
        cls.levels = [max(0, min(255, (v - 108) * 255 // 24)) for v in sample]
        cls.picture_path = os.path.join(cls.scratch, "picture.raw")
        with open(cls.picture_path, "wb") as f:
            f.write(bytes(cls.levels))
        # Each of the 101 percents in a column 4 pixels wide, 8 high.
        cls.ramp_levels = [(p * 510 + 100) // 200 for p in range(101) for _ in range(4)] * 8
        cls.ramp_path = os.path.join(cls.scratch, "ramp.raw")
        with open(cls.ramp_path, "wb") as f:
            f.write(bytes(cls.ramp_levels))
        cls.runs = 0

    def need(self, terminal):
        if shutil.which(TERMINALS[terminal]["program"]) is None:
            self.skipTest("%s is not installed (Debian %s)" % (terminal, terminal))

    def run_in(self, terminal, arguments):
        """Starts graphics_show with `arguments` in the terminal, what it
        prints on standard error to STATUS.err; returns the terminal and the
        status file."""
        TerminalGraphics.runs += 1
        status = os.path.join(self.scratch, "status-%d" % self.runs)
        term = Terminal(self.display, terminal, ["sh", "-c", 'exec "$@" 2>"$0"', status + ".err",
                                                 SHOW] + arguments(status), self.scratch)
        self.addCleanup(term.close)
        return term, status

    def show(self, terminal, protocol, raw, line_length, area, options, picture):
        """Shows the picture, finds every pixel of it on the screen, erases
        it with a key, and finds nothing of it left; returns its origin."""
        term, status = self.run_in(
            terminal, lambda status: ["show", protocol, raw, str(line_length), str(area),
                                      str(area), status] + options)
        self.assertEqual(term.wait_for_file(status, START_DEADLINE, "the picture drawn",
                                            status + ".err"), "drawn\n")
        found = [None, ""]

        def shown():
            found[:] = find_picture(self.display.screenshot(), picture)
            return found[0]
        try:
            origin = wait_for(shown, DRAW_DEADLINE, "%s, %s: the picture on the screen"
                              % (terminal, protocol))
        except AssertionError as e:
            raise AssertionError("%s (%s)" % (e, found[1])) from None
        width, height, _ = picture
        self.display.key(origin[0] + width // 2, origin[1] + height // 2)
        wait_for(lambda: read_status(status) == "erased\n", DRAW_DEADLINE,
                 "%s: the picture erased after a key" % terminal)
        wait_for(lambda: region_is_uniform(self.display.screenshot(), origin, (width, height)),
                 DRAW_DEADLINE, "%s, %s: nothing of the picture left" % (terminal, protocol))
        term.close()
        return origin

    def measure_sixel(self, terminal):
        """Each percent's level as the terminal shows it, from the ramp."""
        mapping = TERMINALS[terminal]["sixel"]
        ramp = (404, 8, [(mapping(sixel_percent(v)),) * 3 for v in self.ramp_levels])
        term, status = self.run_in(
            terminal, lambda status: ["show", "sixel", self.ramp_path, "404", "404", "8", status])
        term.wait_for_file(status, START_DEADLINE, "the ramp drawn", status + ".err")
        measured = [None]

        def ramp_shown():
            screen = self.display.screenshot()
            origin, _ = find_picture(screen, ramp)
            if origin is None:
                # Not as expected: read what shows where the picture of this
                # terminal starts, for the message.
                return None
            width, _, data = screen
            measured[0] = [data[((origin[1] + 4) * width + origin[0] + 4 * p + 2) * 3]
                           for p in range(101)]
            return origin
        try:
            wait_for(ramp_shown, DRAW_DEADLINE, "%s: the sixel ramp on the screen" % terminal)
        except AssertionError:
            screen = self.display.screenshot()
            origin = self.origins.get(terminal)
            shown = None
            if origin is not None:
                width, _, data = screen
                shown = [data[((origin[1] + 4) * width + origin[0] + 4 * p + 2) * 3]
                         for p in range(101)]
            self.fail("%s: the sixel percents do not show as %s gives them; shown %s"
                      % (terminal, mapping.__name__, shown))
        term.close()
        print("%s: sixel percent -> level: %s" % (terminal, " ".join(
            "%d:%d" % (p, v) for p, v in enumerate(measured[0]))), file=sys.stderr)

    origins = {}

    def check_terminal(self, terminal, cases, ramp=True):
        self.need(terminal)
        for protocol, area, clip, options in cases:
            with self.subTest(protocol=protocol, area=area, clip=clip, options=options):
                mapping = TERMINALS[terminal]["sixel"] if protocol == "sixel" else None
                registers = int(options[1]) if options[:1] == ["--registers"] else 256
                greys = min(101, registers - (2 if clip is not None else 0))
                picture = meant(self.levels, 256, 256, area, clip, mapping, greys)
                clip_options = [] if clip is None else ["--clip", str(clip[0]), str(clip[1])]
                origin = self.show(terminal, protocol, self.picture_path, 256, area,
                                   clip_options + options, picture)
                self.origins[terminal] = origin
        if ramp and TERMINALS[terminal]["sixel"] is not None:
            with self.subTest(ramp=terminal):
                self.measure_sixel(terminal)

    def query(self, terminal):
        term, status = self.run_in(terminal, lambda status: ["query", status])
        text = term.wait_for_file(status, START_DEADLINE, "the replies to the queries",
                                  status + ".err")
        term.close()
        return dict(line.split(" ", 1) for line in text.splitlines())

    def test_xterm(self):
        self.check_terminal("xterm", [("sixel", 512, None, []),
                                      ("sixel", 128, (20, 235), [])])
        replies = self.query("xterm")
        self.assertEqual((replies["protocol"], replies["registers"], replies["complete"]),
                         ("sixel", "256", "1"), replies)

    def test_xterm_16_registers(self):
        # 16 greys, or 14 and the overlay's two colours.
        self.check_terminal("xterm-16", [("sixel", 256, None, ["--registers", "16"]),
                                         ("sixel", 256, (20, 235), ["--registers", "16"])],
                            ramp=False)
        replies = self.query("xterm-16")
        self.assertEqual(replies["registers"], "16", replies)

    def test_mlterm(self):
        self.check_terminal("mlterm", [("iterm", 512, None, []),
                                       ("iterm", 128, (20, 235), []),
                                       ("sixel", 256, (20, 235), [])])
        replies = self.query("mlterm")
        self.assertEqual((replies["protocol"], replies["sixel"], replies["complete"]),
                         ("iterm", "1", "1"), replies)

    def test_kitty(self):
        self.check_terminal("kitty", [("kitty", 512, None, []),
                                      ("kitty-rgb", 128, (20, 235), []),
                                      ("kitty-rgbz", 256, None, [])])
        replies = self.query("kitty")
        self.assertEqual((replies["protocol"], replies["kitty"], replies["complete"]),
                         ("kitty", "1", "1"), replies)


def record(show):
    """Prints each terminal's replies to the graphics queries."""
    global SHOW
    SHOW = show
    display = Display()
    scratch = tempfile.mkdtemp(prefix="graphics-terminal-")
    try:
        for name in TERMINALS:
            if shutil.which(TERMINALS[name]["program"]) is None:
                print("%s: not installed" % name)
                continue
            status = os.path.join(scratch, "status-" + name)
            term = Terminal(display, name, ["sh", "-c", 'exec "$@" 2>"$0"', status + ".err", show,
                                            "query", status], scratch)
            try:
                text = term.wait_for_file(status, START_DEADLINE, "the replies to the queries",
                                          status + ".err")
            finally:
                term.close()
            print("== %s\n%s" % (name, text))
            replies = bytes.fromhex(text.split("\n", 1)[0].split(" ", 1)[1])
            print(repr(replies))
    finally:
        display.close()
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    global SHOW, SAMPLE
    if len(sys.argv) >= 3 and sys.argv[1] == "--record":
        record(os.path.abspath(sys.argv[2]))
        return 0
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    SHOW, SAMPLE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not tools_present("graphics_terminals"):
        return 77
    result = unittest.main(argv=[sys.argv[0]] + sys.argv[3:], exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
