#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""rawhist --tune and --preview in real terminals, as a person sees them:
kitty (kitty graphics), xterm as a VT340 with 256 colour registers (sixel)
and mlterm (iTerm2 images) under Xvfb, each left to choose its graphics
itself (--graphics=auto). A screenshot is read back and the picture found
in it, every pixel equal to the stretched sample as the terminal shows it
(for sixel, each terminal's mapping of a percent to a level); after a key
that changes the picture (c, the clipped pixels) the new picture shows;
after z (actual pixels) where the picture was enlarged, the picture at its
own size alone, nothing of the enlarged one left; after Enter the bounds
are written, after Ctrl-C none, and nothing of the picture is left; in
kitty, after the window is made smaller, the picture shows at the new size
with nothing of the earlier screen beside it; in xterm, --tune run from an
interactive bash and stopped by a signal at a moment in its first second
(before or after the terminal has answered) leaves none of the replies for
the shell: a command typed at the prompt afterwards runs as typed; in
kitty, an image past the 32 MiB held in memory (read again from its file)
shows in --preview and --tune with every row the exact mean of the
stretched rows it covers; so do images of 6000 x 6000 and 65,536 x 10,000
pixels in mlterm (iTerm2 images and sixel) and xterm (sixel), the picture
found whatever surrounds it (mlterm's scroll bar and white window); in
each terminal, [ and ] with the pointer on known pixels, and a region
dragged on the picture, give the bounds that the image's bytes there give.

Xvfb, the terminals, the screenshots, what a picture is meant to be and
the stretch come from tests/harness. Every wait has a deadline and polls
the screenshot until it matches; every process started is ended with its
process group. Without Xvfb, ImageMagick's import or xdotool the test
prints one line saying so and exits 77 (skipped); a terminal that is not
installed skips its tests.

Usage: rawhist_graphics_test.py RAWHIST SAMPLE_RAW [unittest options]
       rawhist_graphics_test.py --screenshot RAWHIST SAMPLE_RAW OUT.png
         (kitty's window with --tune on the sample and its clipped pixels,
         for the README: tools/make_pictures.sh)
"""
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from harness import screenshots, x_display
from harness.stretch import map_level

RAWHIST = SAMPLE = None
# The suggested bounds of the sample, which --tune starts from.
LOW, HIGH = 108, 130

# Each terminal as the harness starts it, and the side of the square the
# 256 x 256 sample is fitted into by --tune and by --preview there (a whole
# multiple of it: the picture enlarged).
CASES = {
    "kitty": {"tune": 512, "preview": 512},
    "xterm": {"tune": 256, "preview": 512},
    "mlterm": {"tune": 512, "preview": 512},
}

# The bounds the large images are stretched with: 60 becomes 1 and 127
# becomes 172, so that the mean of stretched lines differs from the stretch
# of their mean.
LARGE_BOUNDS = (100, 140)

# Writes the terminal's window ($WINDOWID) to $2.window; runs the command,
# its standard output to $1 (or the terminal if $1 is empty); then hides
# the cursor, so that the screen left is blank, writes the command's status
# to $2, and keeps the terminal open.
WRAPPER = ('out=$1 status=$2; shift 2; echo "$WINDOWID" >"$status.window.new"; '
           'mv "$status.window.new" "$status.window"; '
           'if [ -n "$out" ]; then "$@" >"$out"; else "$@"; fi; '
           'code=$?; printf "\\033[?25l"; echo $code >"$status.new"; mv "$status.new" "$status"; '
           'exec sleep 600')


class RawhistGraphics(unittest.TestCase):
    display = None

    @classmethod
    def setUpClass(cls):
        # Class cleanups run even where setUpClass fails part way.
        cls.scratch = tempfile.mkdtemp(prefix="rawhist-graphics-")
        cls.addClassCleanup(shutil.rmtree, cls.scratch, ignore_errors=True)
        cls.display = x_display.Display()
        cls.addClassCleanup(cls.display.close)
        with open(SAMPLE, "rb") as f:
            sample = f.read()
        cls.levels = [map_level(v, LOW, HIGH) for v in sample]
        cls.marks = [1 if v <= LOW else 2 if v >= HIGH else 0 for v in sample]
        cls.runs = 0

    def need(self, terminal):
        if shutil.which(x_display.TERMINALS[terminal]["program"]) is None:
            self.skipTest("%s is not installed (Debian %s)" % (terminal, terminal))

    def start(self, terminal, arguments, to_file):
        """rawhist with `arguments` in the terminal; returns the terminal,
        the file of its standard output (None: the terminal) and the file
        its exit status goes to."""
        RawhistGraphics.runs += 1
        out = os.path.join(self.scratch, "out-%d" % self.runs) if to_file else None
        status = os.path.join(self.scratch, "status-%d" % self.runs)
        term = x_display.Terminal(self.display, terminal,
                                  ["sh", "-c", WRAPPER, "sh", out or "", status, RAWHIST]
                                  + arguments, self.scratch)
        self.addCleanup(term.close)
        return term, out, status

    def picture(self, terminal, area, clipping):
        mapping = x_display.TERMINALS[terminal]["sixel"] if terminal.startswith("xterm") else None
        marks = self.marks if clipping else [0] * len(self.marks)
        return screenshots.meant(self.levels, 256, 256, area, None, mapping, 101, marks=marks)

    def wait_shown(self, terminal, picture, what, deadline=x_display.DRAW_DEADLINE):
        """The picture's origin once it shows on the screen, every pixel."""
        found = [None, ""]

        def shown():
            found[:] = screenshots.find_picture(self.display.screenshot(), picture)
            return found[0]
        try:
            return x_display.wait_for(shown, deadline, "%s: %s" % (terminal, what))
        except AssertionError as e:
            raise AssertionError("%s (%s)" % (e, found[1])) from None

    def keys(self, x, y, *names):
        """Keys typed with the pointer at (x, y): no window manager runs,
        so the window under the pointer has the focus."""
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "key"] + list(names),
                       env=dict(os.environ, **self.display.env()), timeout=30, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def gone(self, terminal, origin, picture, what):
        width, height, _ = picture
        x_display.wait_for(lambda: screenshots.region_is_uniform(self.display.screenshot(), origin,
                                                                 (width, height)),
                           x_display.DRAW_DEADLINE, "%s: nothing of the picture left %s"
                           % (terminal, what))

    def check_tune(self, terminal, leave):
        self.need(terminal)
        area = CASES[terminal]["tune"]
        term, out, status = self.start(terminal, ["--tune", SAMPLE, "256"], True)
        first = self.picture(terminal, area, False)
        origin = self.wait_shown(terminal, first, "the stretched picture of --tune",
                                 x_display.START_DEADLINE)
        middle = (origin[0] + area // 2, origin[1] + area // 2)
        self.keys(*middle, "c")
        self.wait_shown(terminal, self.picture(terminal, area, True),
                        "the picture with the clipped pixels after c")
        if area > 256:
            # z: actual pixels, the whole sample at its own size in place
            # of the enlarged picture, nothing of which may be left.
            actual = self.picture(terminal, 256, True)

            def replaced():
                screen = self.display.screenshot()
                at, _ = screenshots.find_picture(screen, actual)
                return at == origin and screenshots.region_is_uniform(
                    screen, (origin[0] + 256, origin[1]), (area - 256, area)) and \
                    screenshots.region_is_uniform(screen, (origin[0], origin[1] + 256),
                                                  (256, area - 256))
            self.keys(*middle, "z")
            x_display.wait_for(replaced, x_display.DRAW_DEADLINE,
                               "%s: after z, the picture at actual pixels alone" % terminal)
        self.keys(*middle, leave)
        term.wait_for_file(status, x_display.DRAW_DEADLINE, "the end of --tune after " + leave)
        if leave == "Return":
            self.assertEqual(x_display.read_status(status), "0\n")
            self.assertEqual(x_display.read_status(out), "%d %d\n" % (LOW, HIGH))
        else:
            self.assertEqual(x_display.read_status(status), "1\n")
            self.assertEqual(x_display.read_status(out), "")
        self.gone(terminal, origin, first, "after " + leave)
        term.close()

    def check_preview(self, terminal):
        self.need(terminal)
        area = CASES[terminal]["preview"]
        term, _, status = self.start(
            terminal, ["--preview", "--no-report", "--stretch", str(LOW), str(HIGH), SAMPLE,
                       "256"], False)
        term.wait_for_file(status, x_display.START_DEADLINE, "the end of --preview")
        self.assertEqual(x_display.read_status(status), "0\n")
        self.wait_shown(terminal, self.picture(terminal, area, False),
                        "the stretched picture of --preview")
        term.close()

    def test_kitty_tune(self):
        self.check_tune("kitty", "Return")

    def test_xterm_tune(self):
        self.check_tune("xterm", "Return")

    def test_mlterm_tune(self):
        self.check_tune("mlterm", "ctrl+c")

    def test_kitty_preview(self):
        self.check_preview("kitty")

    def test_xterm_preview(self):
        self.check_preview("xterm")

    def test_mlterm_preview(self):
        self.check_preview("mlterm")

    def test_kitty_resized(self):
        # Made smaller, the window has room for the picture at its own size
        # only; beside it, in its rows, nothing of the earlier screen.
        self.need("kitty")
        term, _, status = self.start("kitty", ["--tune", SAMPLE, "256"], True)
        self.wait_shown("kitty", self.picture("kitty", 512, False),
                        "the stretched picture of --tune", x_display.START_DEADLINE)
        window = term.wait_for_window(status + ".window", x_display.DRAW_DEADLINE)
        width = 500
        subprocess.run(["xdotool", "windowsize", window, str(width), "400"],
                       env=dict(os.environ, **self.display.env()), timeout=30, check=True)
        smaller = self.picture("kitty", 256, False)
        found = [None]

        def redrawn():
            screen = self.display.screenshot()
            found[0], _ = screenshots.find_picture(screen, smaller)
            return found[0] and screenshots.region_is_uniform(
                screen, (found[0][0] + 256, found[0][1]), (width - found[0][0] - 256, 256))
        x_display.wait_for(redrawn, x_display.DRAW_DEADLINE,
                           "kitty: the picture at the new size, nothing beside it")
        term.close()

    def test_kitty_an_image_past_the_held_memory(self):
        # 4096 x 8200 pixels, 33.6 MB: past the 32 MiB held in memory, read
        # again from its file. Each row is one level, 60 or 127 in bands of
        # three rows, so that a screen row mixes both: the mean of the
        # stretched levels (1 and 172) is far from the stretch of their
        # mean, and a mean of two of them is no whole level. Every row of
        # the picture shown must be the exact mean.
        self.need("kitty")
        width, low, high = 4096, 100, 140
        levels = [60 if (y // 3) % 2 == 0 else 127 for y in range(8200)]
        path = os.path.join(self.scratch, "large.raw")
        with open(path, "wb") as f:
            for v in levels:
                f.write(bytes([v]) * width)
        levels = [map_level(v, low, high) for v in levels]
        for arguments in (["--preview", "--no-report"], ["--tune"]):
            with self.subTest(arguments[0]):
                tune = arguments[0] == "--tune"
                term, _, status = self.start(
                    "kitty", arguments + ["--stretch", str(low), str(high), path, str(width)], tune)
                found = [None, []]

                def exact():
                    # The picture fills its height: its width follows.
                    # Beside the histogram: a gap of a cell at least between.
                    found[:] = grey_rows_shown(self.display.screenshot(), 720, gap=4)
                    rows = found[1]
                    return len(rows) > 100 and rows == [
                        (v, width * len(rows) // len(levels)) for v in fitted_rows(levels, len(rows))]
                try:
                    x_display.wait_for(exact, x_display.START_DEADLINE,
                                       "kitty: the exact picture of %s" % arguments[0])
                except AssertionError as e:
                    raise AssertionError("%s (%d rows from column %s, the first %s)"
                                         % (e, len(found[1]), found[0], found[1][:8])) from None
                if tune:
                    self.keys(360, 100, "Return")
                x_display.wait_for(lambda: x_display.read_status(status), x_display.DRAW_DEADLINE,
                                   "kitty: the end of %s" % arguments[0])
                self.assertEqual(x_display.read_status(status), "0\n")
                term.close()

    def large_image(self, width, height):
        """A raw image of `height` lines of `width` pixels in the scratch
        folder, made once, line by line (never whole in memory): each line
        one level, 60 or 127 in bands of three lines, so that a screen row
        mixes both; returns its path and its lines' levels as rawstretch
        writes them with LARGE_BOUNDS."""
        path = os.path.join(self.scratch, "large-%dx%d.raw" % (width, height))
        levels = [60 if (y // 3) % 2 == 0 else 127 for y in range(height)]
        if not os.path.exists(path):
            with open(path + ".new", "wb") as f:
                for v in levels:
                    f.write(bytes([v]) * width)
            os.rename(path + ".new", path)
        return path, [map_level(v, *LARGE_BOUNDS) for v in levels]

    def check_large(self, terminal, graphics, sixel):
        """6000 x 6000 (36 MB) and 65,536 x 10,000 (655 MB), past the 32
        MiB held in memory and read again from the file, in --preview and
        --tune with --graphics=`graphics` (sixel where `sixel`): every row of
        the picture the exact mean of the stretched lines it covers (for
        sixel, as the terminal shows its percent), its size the image's
        fitted into the window."""
        self.need(terminal)
        mapping = x_display.TERMINALS[terminal]["sixel"] if sixel else None
        leave = "ctrl+c" if terminal == "mlterm" else "Return"
        for width, height in ((6000, 6000), (65536, 10000)):
            path, levels = self.large_image(width, height)
            for mode in ("--preview", "--tune"):
                with self.subTest(image="%d x %d" % (width, height), mode=mode):
                    arguments = [mode, "--graphics=" + graphics, "--stretch",
                                 *map(str, LARGE_BOUNDS), path, str(width)]
                    if mode == "--preview":
                        arguments.insert(1, "--no-report")
                    term, out, status = self.start(terminal, arguments, mode == "--tune")
                    found = [None]

                    def exact():
                        stacks = picture_rows(self.display.screenshot())
                        found[0] = stacks[0]
                        for left, top, shown, rows in stacks:
                            meant = fitted_rows(levels, len(rows))
                            if mapping is not None:
                                meant = [mapping(screenshots.sixel_percent(v)) for v in meant]
                            # The side that limits fills the window, the
                            # other follows, rounded down.
                            fitted = shown == width * len(rows) // height or \
                                len(rows) == height * shown // width
                            if len(rows) >= 50 and fitted and rows == meant:
                                found[0] = (left, top, shown, rows)
                                return True
                        return False
                    try:
                        x_display.wait_for(exact, x_display.START_DEADLINE,
                                           "%s: the exact picture of %s" % (terminal, mode))
                    except AssertionError as e:
                        left, top, shown, rows = found[0] or (None, None, 0, [])
                        raise AssertionError("%s (%d x %d at %s, %s, the first rows %s)"
                                             % (e, shown, len(rows), left, top, rows[:8])) \
                            from None
                    if mode == "--tune":
                        left, top, shown, rows = found[0]
                        self.keys(left + shown // 2, top + len(rows) // 2, leave)
                    term.wait_for_file(status, x_display.DRAW_DEADLINE, "the end of " + mode)
                    if mode == "--preview" or leave == "Return":
                        self.assertEqual(x_display.read_status(status), "0\n")
                    if mode == "--tune":
                        bounds = "%d %d\n" % LARGE_BOUNDS if leave == "Return" else ""
                        self.assertEqual(x_display.read_status(out), bounds)
                    term.close()

    def test_mlterm_large_images_in_iterm2_images(self):
        self.check_large("mlterm", "auto", False)

    def test_mlterm_large_images_in_sixel(self):
        self.check_large("mlterm", "sixel", True)

    def test_xterm_large_images_in_sixel(self):
        self.check_large("xterm", "auto", True)

    def test_xterm_a_stop_in_the_first_second_leaves_the_shell_its_input(self):
        # bash at xterm's prompt; r PID STATUS runs --tune in the foreground,
        # its pid written to PID, its status to STATUS once it has ended.
        self.need("xterm")
        folder = tempfile.mkdtemp(dir=self.scratch)
        rc = os.path.join(folder, "rc")
        with open(rc, "w") as f:
            f.write("PS1='$ '\ncd %s\n"
                    "echo \"$WINDOWID\" >window.new; mv window.new window\n"
                    "r() { sh -c 'echo $$ >\"$1.new\"; mv \"$1.new\" \"$1\"; "
                    "exec \"$2\" --tune \"$3\" 256 >/dev/null' sh \"$1\" %s %s; "
                    "echo $? >\"$2\"; }\n" % (shlex.quote(folder), shlex.quote(RAWHIST),
                                              shlex.quote(SAMPLE)))
        term = x_display.Terminal(self.display, "xterm",
                                  ["bash", "--noprofile", "--rcfile", rc, "-i"], self.scratch)
        self.addCleanup(term.close)
        env = dict(os.environ, **self.display.env())

        def typed(*arguments):
            subprocess.run(["xdotool", "mousemove", "200", "200"] + list(arguments), env=env,
                           timeout=30, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)

        def file_in(name):
            return x_display.read_status(os.path.join(folder, name))

        # Keys go to the window once it shows, the focus given to it; the
        # shell is ready once a command typed at it has run.
        term.wait_for_window(os.path.join(folder, "window"), x_display.START_DEADLINE)
        typed("type", "--delay", "20", "echo ready >ready")
        typed("key", "Return")
        x_display.wait_for(lambda: file_in("ready"), x_display.START_DEADLINE, "xterm: bash")
        row = 0
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGUSR1):
            for after in (0.05, 0.2, 0.5, 1.0):
                row += 1
                with self.subTest(signal=signal.Signals(number).name, after=after):
                    # A fresh line, whatever an earlier row left on it.
                    typed("key", "ctrl+c")
                    typed("type", "--delay", "20", "r p%d s%d" % (row, row))
                    typed("key", "Return")
                    pid = int(x_display.wait_for(lambda: file_in("p%d" % row),
                                                 x_display.START_DEADLINE,
                                                 "xterm: rawhist started"))
                    time.sleep(after)  # the moment of the stop is the case
                    os.kill(pid, number)
                    x_display.wait_for(lambda: file_in("s%d" % row), x_display.DRAW_DEADLINE,
                                       "xterm: the end of rawhist")
                    typed("type", "--delay", "20", "echo typed%d >o%d" % (row, row))
                    typed("key", "Return")
                    x_display.wait_for(lambda: file_in("o%d" % row) == "typed%d\n" % row,
                                       x_display.DRAW_DEADLINE,
                                       "xterm: the command typed after %s at %.2f s ran as typed"
                                       % (signal.Signals(number).name, after))
        term.close()

    def check_pointer(self, terminal):
        # 256 x 256 pixels in tiles of 32 x 32, each a level of its own
        # (tile(tx, ty)), so that the image pixels under a character cell
        # pointed at in a tile's middle are all that tile's: [ and ] there
        # give its level, and a region dragged from one tile's middle to
        # another's spans the tiles between, the lowest the first tile's
        # and the highest the last's, each far more than the 0.5 % clipped.
        self.need(terminal)

        def tile(tx, ty):
            return 20 + 3 * (tx + 8 * ty)
        image = bytes(tile(x // 32, y // 32) for y in range(256) for x in range(256))
        path = os.path.join(self.scratch, "tiles.raw")
        with open(path, "wb") as f:
            f.write(image)
        area = CASES[terminal]["tune"]
        mapping = x_display.TERMINALS[terminal]["sixel"] if terminal.startswith("xterm") else None
        picture = screenshots.meant([map_level(v, 0, 255) for v in image], 256, 256, area, None,
                                    mapping, 101)
        factor = area // 256
        env = dict(os.environ, **self.display.env())
        runs = [
            # what is done, the bounds written
            ("[ and ]", (tile(1, 2), tile(6, 5))),
            ("a region", (tile(1, 1), tile(3, 2))),
        ]
        for what, bounds in runs:
            with self.subTest(what):
                term, out, status = self.start(
                    terminal, ["--tune", "--stretch", "0", "255", path, "256"], True)
                origin = self.wait_shown(terminal, picture, "the tiles", x_display.START_DEADLINE)

                def middle(tx, ty):
                    return [str(origin[0] + factor * (32 * tx + 16)),
                            str(origin[1] + factor * (32 * ty + 16))]
                if what == "a region":
                    steps = (["mousemove"] + middle(1, 1) + ["mousedown", "1", "mousemove"]
                             + middle(2, 2) + ["mousemove"] + middle(3, 2) + ["mouseup", "1"])
                else:
                    steps = (["mousemove"] + middle(1, 2) + ["key", "bracketleft", "mousemove"]
                             + middle(6, 5) + ["key", "bracketright"])
                subprocess.run(["xdotool"] + steps + ["key", "Return"], env=env, timeout=30,
                               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                term.wait_for_file(status, x_display.DRAW_DEADLINE, "the end of --tune")
                self.assertEqual(x_display.read_status(status), "0\n")
                self.assertEqual(x_display.read_status(out), "%d %d\n" % bounds)
                term.close()

    def test_kitty_the_pointer_and_a_region_give_the_bounds(self):
        self.check_pointer("kitty")

    def test_xterm_the_pointer_and_a_region_give_the_bounds(self):
        self.check_pointer("xterm")

    def test_mlterm_the_pointer_and_a_region_give_the_bounds(self):
        self.check_pointer("mlterm")

    def check_tall_image(self, terminal):
        # 128 x 1000 pixels in a window of about 1260 x 780: the picture
        # beside the histogram, at least 700 pixels high, every row the
        # exact mean of the stretched rows it covers (as the terminal shows
        # a level); right of it the histogram in pixels, each level's bar
        # its count's share of the highest, the stretch's line from its foot
        # on the left to its top on the right.
        self.need(terminal)
        width, low, high = 128, 40, 200
        levels = [60 if (y // 3) % 4 == 0 else 127 for y in range(1000)]
        path = os.path.join(self.scratch, "tall.raw")
        with open(path, "wb") as f:
            for v in levels:
                f.write(bytes([v]) * width)
        mapping = x_display.TERMINALS[terminal]["sixel"]

        def shown(level):
            return level if mapping is None else mapping(screenshots.sixel_percent(level))
        stretched_rows = [map_level(v, low, high) for v in levels]
        # The protocol named: a terminal slow to answer under load would
        # otherwise leave the half blocks.
        protocol = "sixel" if mapping is not None else "kitty"
        term, _, status = self.start(
            terminal, ["--tune", "--graphics=" + protocol, "--stretch", str(low), str(high), path,
                       str(width)], True)
        found = [None, []]

        def exact():
            screen_width, screen_height, data = self.display.screenshot()
            if mapping is not None:
                # xterm's white background as blank as the screen's black
                # (no grey of the picture is white).
                data = data.translate(bytes(range(255)) + b"\0")
            found[:] = grey_rows_shown((screen_width, screen_height, data), screen_width, gap=4)
            # The picture's rows, all as wide (the status line's text may
            # follow them at the foot of the window).
            rows = found[1]
            rows = found[1] = rows[:next((i for i, r in enumerate(rows) if r[1] != rows[0][1]),
                                         len(rows))]
            return len(rows) >= 700 and rows == [
                (shown(v), width * len(rows) // len(levels))
                for v in fitted_rows(stretched_rows, len(rows))]
        try:
            x_display.wait_for(exact, x_display.START_DEADLINE,
                               "%s: the tall picture at least 700 pixels high" % terminal)
        except AssertionError as e:
            raise AssertionError("%s (%d rows from column %s, the first %s, the last %s)"
                                 % (e, len(found[1]), found[0], found[1][:4], found[1][-4:])) from None
        left, rows = found
        bars = [None]

        def histogram_shown():
            bars[0] = histogram_bars(self.display.screenshot(), left + rows[0][1], shown)
            return bars[0] is not None and len(bars[0][0]) == 2
        x_display.wait_for(histogram_shown, x_display.DRAW_DEADLINE,
                           "%s: the histogram in pixels beside the picture" % terminal)
        heights, height, foot, top = bars[0]
        # 252 rows of level 60, 748 of 127: the highest bar is the full
        # height, the other its share, rounded.
        self.assertEqual(heights, [(252 * height + 374) // 748, height])
        self.assertLess(foot, top)
        self.keys(left + 10, 100, "Return")
        x_display.wait_for(lambda: x_display.read_status(status), x_display.DRAW_DEADLINE,
                           "%s: the end of --tune" % terminal)
        self.assertEqual(x_display.read_status(status), "0\n")
        term.close()

    def test_kitty_a_tall_image_beside_the_histogram(self):
        self.check_tall_image("kitty-wide")

    def test_xterm_a_tall_image_beside_the_histogram(self):
        self.check_tall_image("xterm-wide")


# Windows of about 1260 x 780 pixels, for a tall image.
x_display.TERMINALS["kitty-wide"] = dict(
    x_display.TERMINALS["kitty"],
    argv=["kitty", "--config", "NONE", "-o", "initial_window_width=1260", "-o",
          "initial_window_height=780", "-o", "remember_window_size=no"])
x_display.TERMINALS["xterm-wide"] = dict(
    x_display.TERMINALS["xterm"],
    argv=["xterm", "-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256", "-geometry", "210x60",
          "-e"])

# The greys of the histogram's picture (histogram_picture.h).
HISTOGRAM_BACKGROUND, HISTOGRAM_CLIPPED_BACKGROUND = 24, 72
HISTOGRAM_BAR, HISTOGRAM_CLIPPED_BAR, HISTOGRAM_LINE = 176, 120, 255


def histogram_bars(screen, after, shown):
    """The histogram in pixels right of column `after`: found by its top
    row, a run of 100 pixels or more of its greys (as the terminal shows
    them, `shown`), and its first column (left of the line), down to where
    that ends. Returns
    the heights of its runs of bars from the left (each run a level's
    columns, its height the highest of them), its height, and the columns
    where the stretch's line meets its foot and its top; None where no
    histogram shows."""
    screen_width, screen_height, data = screen
    greys = {bytes([shown(v)] * 3) for v in (HISTOGRAM_BACKGROUND, HISTOGRAM_CLIPPED_BACKGROUND,
                                             HISTOGRAM_BAR, HISTOGRAM_CLIPPED_BAR,
                                             HISTOGRAM_LINE)}
    bar = bytes([shown(HISTOGRAM_BAR)] * 3)
    line = bytes([shown(HISTOGRAM_LINE)] * 3)
    # Its edges from its other greys: the line's may be the terminal's
    # background (xterm's white).
    edge = greys - {line}

    def pixel(x, y):
        return data[(y * screen_width + x) * 3:(y * screen_width + x) * 3 + 3]
    for y0 in range(screen_height):
        x0 = next((x for x in range(after, screen_width) if pixel(x, y0) in edge), None)
        if x0 is None:
            continue
        x, x1 = x0, x0
        while x < screen_width and pixel(x, y0) in greys:
            if pixel(x, y0) in edge:
                x1 = x + 1
            x += 1
        if x1 - x0 < 100:
            continue
        y1 = y0
        while y1 < screen_height and pixel(x0, y1) in edge:
            y1 += 1
        height = y1 - y0
        runs, last = [], None
        for x in range(x0, x1):
            top = next((y for y in range(y0, y1) if pixel(x, y) == bar), None)
            h = 0 if top is None else y1 - top
            if h and last is not None and last == x - 1:
                runs[-1] = max(runs[-1], h)
            elif h:
                runs.append(h)
            if h:
                last = x
        foot = next((x for x in range(x0, x1) if pixel(x, y1 - 1) == line), None)
        top = next((x for x in range(x0, x1) if pixel(x, y0) == line), None)
        if foot is None or top is None:
            return None
        return runs, height, foot, top
    return None


def fitted_rows(levels, height):
    """The rows of an image whose every row is one level (`levels`, top to
    bottom) fitted into `height` screen rows: each the mean of the image
    rows it covers, each with the share of it it covers, halves up (the
    columns, all alike, drop out of the mean)."""
    lines = len(levels)
    out = []
    for j in range(height):
        total = 0
        for y in range(j * lines // height, min(lines, ((j + 1) * lines + height - 1) // height)):
            share = min((y + 1) * height, (j + 1) * lines) - max(y * height, j * lines)
            total += max(share, 0) * levels[y]
        out.append((2 * total + lines) // (2 * lines))
    return out


def grey_rows_shown(screen, within, gap=None):
    """The grey rows of a picture on the screen, left of `within`: from the
    first screen row that holds anything, each row one run of a grey level
    from the same column with nothing right of it (with `gap`, nothing in
    the `gap` pixels right of it: a histogram may lie beyond), as (left,
    [(level, width)])."""
    screen_width, screen_height, data = screen
    left, rows = None, []
    for y in range(screen_height):
        row = data[y * screen_width * 3:(y * screen_width + within) * 3]
        rest = row.lstrip(b"\0")
        if not rest:
            if rows:
                break
            continue
        x = (len(row) - len(rest)) // 3
        level = rest[0]
        run = len(rest) - len(rest.lstrip(bytes([level])))
        if left is None:
            left = x
        beyond = rest[run:] if gap is None else rest[run:run + 3 * gap]
        if x != left or run % 3 or beyond.strip(b"\0"):
            break
        rows.append((level, run // 3))
    return left, rows


def picture_rows(screen):
    """The pictures of an image whose lines are each one level, as a
    terminal shows it: every stack of screen rows that each hold the same
    run of one grey (40 pixels wide or more, neither black nor white, the
    backgrounds), as (left, top, width, [level of each row]), the tallest
    first. The terminal's own edges (mlterm's scroll bar, its white window)
    are no part of them; the histogram in pixels below or beside the
    picture is one more stack, which the caller tells apart by its size."""
    screen_width, screen_height, data = screen
    stacks, current = [], None
    for y in range(screen_height):
        row = data[y * screen_width * 3:(y + 1) * screen_width * 3]
        run = (None, 0, None)
        # A grey run is a run of one byte; whole pixels within it count.
        for m in GREY_RUN.finditer(row):
            start, end = (m.start() + 2) // 3, m.end() // 3
            level = row[m.start()]
            if 0 < level < 255 and end - start >= 40 and end - start > run[1]:
                run = (start, end - start, level)
        if run[0] is not None and current is not None and (current[0], current[2]) == run[:2]:
            current[3].append(run[2])
        else:
            current = [run[0], y, run[1], [run[2]]] if run[0] is not None else None
            if current is not None:
                stacks.append(current)
    stacks.sort(key=lambda stack: -len(stack[3]))
    return [(left, top, width, list(rows)) for left, top, width, rows in stacks] or \
        [(None, None, 0, [])]


GREY_RUN = re.compile(rb"(.)\1{119,}", re.DOTALL)


def screenshot(path):
    """Writes a PNG of kitty's window showing --tune on the sample with the
    clipped pixels, for the README."""
    display = x_display.Display()
    scratch = tempfile.mkdtemp(prefix="rawhist-graphics-")
    term = None
    try:
        with open(SAMPLE, "rb") as f:
            sample = f.read()
        levels = [map_level(v, LOW, HIGH) for v in sample]
        marks = [1 if v <= LOW else 2 if v >= HIGH else 0 for v in sample]
        status = os.path.join(scratch, "status")
        term = x_display.Terminal(display, "kitty", ["sh", "-c", WRAPPER, "sh", os.devnull, status,
                                                     RAWHIST, "--tune", SAMPLE, "256"], scratch)
        marked = screenshots.meant(levels, 256, 256, 512, None, marks=marks)
        env = dict(os.environ, **display.env())
        x_display.wait_for(lambda: screenshots.find_picture(display.screenshot(),
                                                            screenshots.meant(levels, 256, 256, 512,
                                                                              None))[0],
                           x_display.START_DEADLINE, "kitty: the picture of --tune")
        subprocess.run(["xdotool", "mousemove", "256", "256", "key", "c"], env=env, timeout=30,
                       check=True)
        x_display.wait_for(lambda: screenshots.find_picture(display.screenshot(), marked)[0],
                           x_display.DRAW_DEADLINE, "kitty: the picture after c")
        # The window only: kitty's size as started, the rest of the screen black.
        subprocess.run(["import", "-display", display.name, "-window", "root", "-crop",
                        "720x720+0+0", "+repage", "-strip", path], timeout=60, check=True)
    finally:
        if term is not None:
            term.close()
        display.close()
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    global RAWHIST, SAMPLE
    if len(sys.argv) == 5 and sys.argv[1] == "--screenshot":
        RAWHIST, SAMPLE = os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
        screenshot(sys.argv[4])
        return 0
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    RAWHIST, SAMPLE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not x_display.tools_present("rawhist_graphics"):
        return 77
    result = unittest.main(argv=[sys.argv[0]] + sys.argv[3:], exit=False, verbosity=2).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
