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
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from stop_signals import default_actions

SHOW = SAMPLE = None
SCREEN = (1280, 800)
# kitty needs some ten seconds to start under Xvfb with software GL.
START_DEADLINE = 90
DRAW_DEADLINE = 30
POLL = 0.3

# Variables by which a terminal that started this test would pass for the
# one under test.
HINT_VARIABLES = ("TERM_PROGRAM", "TERM_PROGRAM_VERSION", "KITTY_WINDOW_ID", "KITTY_PID",
                  "WEZTERM_EXECUTABLE", "WEZTERM_PANE", "MLTERM", "KONSOLE_VERSION",
                  "LC_TERMINAL", "LC_TERMINAL_VERSION", "WT_SESSION", "TMUX", "STY",
                  "VTE_VERSION", "COLORTERM")


# Each terminal: the command that starts it running a program, and its
# mapping of a sixel percent to a level (None: it shows no sixel).
def xterm_mapping(p):
    return ((p * 65535) // 100) >> 8


def mlterm_mapping(p):
    return (p * 255) // 100


TERMINALS = {
    "xterm": {
        "program": "xterm",
        "argv": ["xterm", "-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256",
                 "-geometry", "100x46", "-e"],
        "env": {},
        "sixel": xterm_mapping,
    },
    # The same with the 16 registers of a real VT340 (xterm 379 has 1024 by
    # default, and says so).
    "xterm-16": {
        "program": "xterm",
        "argv": ["xterm", "-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 16",
                 "-geometry", "100x46", "-e"],
        "env": {},
        "sixel": xterm_mapping,
    },
    "mlterm": {
        "program": "mlterm",
        "argv": ["mlterm", "-g", "80x40", "-e"],
        "env": {},
        "sixel": mlterm_mapping,
    },
    "kitty": {
        "program": "kitty",
        "argv": ["kitty", "--config", "NONE", "-o", "initial_window_width=720",
                 "-o", "initial_window_height=720", "-o", "remember_window_size=no"],
        "env": {"LIBGL_ALWAYS_SOFTWARE": "1"},
        "sixel": None,
    },
}


def stop_group(process, grace=5):
    """Ends a process started in a session of its own, and all it started.
    A group seen ended is never signalled again: its number may since have
    been given to another process (another run's terminal, in a session of
    its own), and a second close would end that one."""
    if process is None or getattr(process, "group_ended", False):
        return
    if process.poll() is not None and not group_alive(process.pid):
        process.group_ended = True
        return
    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, grace)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(timeout=wait)
        except subprocess.TimeoutExpired:
            continue
        if not group_alive(process.pid):
            process.group_ended = True
            return


def group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except (ProcessLookupError, PermissionError):
        return False


class Display:
    """Xvfb on a display number it chooses (-displayfd), 1280 x 800 x 24."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
            pass_fds=[write_end], start_new_session=True,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        try:
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise RuntimeError("Xvfb gave no display number within 30 s")
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise RuntimeError("Xvfb ended without a display")
                number += chunk
        except BaseException:
            stop_group(self.process)
            raise
        finally:
            os.close(read_end)
        self.name = ":" + number.decode().strip()

    def env(self):
        return {"DISPLAY": self.name}

    def screenshot(self):
        """The screen as (width, height, RGB bytes)."""
        out = subprocess.run(["import", "-display", self.name, "-window", "root", "-depth", "8",
                              "ppm:-"], capture_output=True, timeout=60, check=True).stdout
        parts = out.split(maxsplit=4)
        if parts[0] != b"P6" or parts[3] != b"255":
            raise RuntimeError("import gave no 8-bit PPM")
        width, height = int(parts[1]), int(parts[2])
        pixels = parts[4]
        assert len(pixels) == width * height * 3, "short screenshot"
        return width, height, pixels

    def key(self, x, y):
        """The space bar pressed with the pointer at (x, y): no window
        manager runs, so the window under the pointer has the focus."""
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "key", "space"],
                       env=dict(os.environ, **self.env()), timeout=30, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        stop_group(self.process)


class Terminal:
    """A terminal running one command, in a session of its own; what the
    terminal prints goes to a log file in `scratch`, for a failure's
    message."""

    def __init__(self, display, name, command, scratch):
        terminal = TERMINALS[name]
        self.name = name
        self.display = display
        env = {k: v for k, v in os.environ.items() if k not in HINT_VARIABLES}
        env.update(display.env())
        env.update(terminal["env"])
        # Nothing of the user's configuration, and nothing left in it.
        for variable in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
            path = os.path.join(scratch, variable.lower())
            os.makedirs(path, mode=0o700, exist_ok=True)
            env[variable] = path
        log, self.log = tempfile.mkstemp(prefix=name + "-", suffix=".log", dir=scratch)
        try:
            self.process = subprocess.Popen(terminal["argv"] + command, env=env,
                                            start_new_session=True, stdin=subprocess.DEVNULL,
                                            stdout=log, stderr=log, preexec_fn=default_actions)
        finally:
            os.close(log)

    def said(self):
        """The end of what the terminal printed."""
        with open(self.log, "rb") as f:
            return f.read()[-2000:].decode(errors="replace")

    def wait_for_file(self, path, deadline, what, errors=None):
        """The text of the file at `path` once the command has written it,
        within `deadline` seconds; fails at once if the terminal ends first
        (with what the terminal, and the command in its file `errors`,
        printed), since the file can then never come."""
        def written():
            # Looked at before the file: a command writes its file before
            # it ends, and the terminal ends after it.
            ended = self.process.poll() is not None
            text = read_status(path)
            if text or not ended:
                return text
            said = read_status(errors) if errors else ""
            raise AssertionError("%s: %s: the terminal ended (status %s) without it; the command "
                                 "printed %r, the terminal %r"
                                 % (self.name, what, self.process.returncode, said, self.said()))
        return wait_for(written, deadline, "%s: %s" % (self.name, what))

    def wait_for_window(self, path, deadline):
        """The terminal's window, once it shows and has the keyboard's
        focus; its id as the terminal gives it to the command ($WINDOWID),
        which writes it whole to the file at `path`. xterm maps its window
        only once its child has started, so the id can come first; until the
        window shows, the focus cannot be given to it. Fails at once if the
        terminal ends first, saying what it printed."""
        window = self.wait_for_file(path, deadline, "its window's id").strip()

        def focused():
            if self.process.poll() is not None:
                raise AssertionError("%s: the terminal ended (status %s) before its window showed; "
                                     "it printed %r" % (self.name, self.process.returncode,
                                                        self.said()))
            return subprocess.run(["xdotool", "windowfocus", "--sync", window],
                                  env=dict(os.environ, **self.display.env()), timeout=30,
                                  stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode == 0
        wait_for(focused, deadline, "%s: its window shown with the focus" % self.name)
        return window

    def close(self):
        stop_group(self.process)


def wait_for(predicate, deadline, what):
    end = time.monotonic() + deadline
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("%s: not within %d s" % (what, deadline))
        time.sleep(POLL)


def read_status(path):
    """The text of a file the command writes whole under another name and
    then renames: all of it, or "" before it comes."""
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


def rgb_rows(picture):
    """A picture (width, height, list of (r, g, b) row by row) as row bytes."""
    width, height, pixels = picture
    return [bytes(c for p in pixels[y * width:(y + 1) * width] for c in p) for y in range(height)]


def find_picture(screen, picture):
    """The (x, y) where `picture` shows in the screenshot, every pixel equal;
    else None and what was found."""
    screen_width, screen_height, data = screen
    width, height, _ = picture
    rows = rgb_rows(picture)
    at = data.find(rows[0])
    best = None
    while at >= 0:
        x, y = (at // 3) % screen_width, (at // 3) // screen_width
        if at % 3 == 0 and x + width <= screen_width and y + height <= screen_height:
            wrong = [r for r in range(height)
                     if data[((y + r) * screen_width + x) * 3:
                             ((y + r) * screen_width + x + width) * 3] != rows[r]]
            if not wrong:
                return (x, y), ""
            if best is None or len(wrong) < best[0]:
                best = (len(wrong), x, y, wrong[0])
        at = data.find(rows[0], at + 1)
    if best is None:
        return None, "the picture's first row shows nowhere on the screen"
    count, x, y, first = best
    row = data[((y + first) * screen_width + x) * 3:((y + first) * screen_width + x + width) * 3]
    column = next(i for i in range(width) if row[i * 3:i * 3 + 3] != rows[first][i * 3:i * 3 + 3])
    return None, ("at (%d, %d) %d of %d rows differ, the first at pixel (%d, %d): shown %s, meant %s"
                  % (x, y, count, height, column, first, tuple(row[column * 3:column * 3 + 3]),
                     tuple(rows[first][column * 3:column * 3 + 3])))


def region_is_uniform(screen, origin, size):
    screen_width, _, data = screen
    x, y = origin
    width, height = size
    first = data[(y * screen_width + x) * 3:(y * screen_width + x) * 3 + 3]
    line = first * width
    return all(data[((y + r) * screen_width + x) * 3:((y + r) * screen_width + x + width) * 3]
               == line for r in range(height))


# What the pictures are meant to be, worked out here from the raw levels.

LOW_COLOUR = (0, 95, 255)
HIGH_COLOUR = (255, 0, 0)


def sixel_percent(level, greys=101):
    """The percent a level shows as with `greys` greys evenly spaced."""
    k = (2 * level * (greys - 1) + 255) // 510
    return (200 * k + greys - 1) // (2 * (greys - 1))


def marks_of(levels, clip):
    if clip is None:
        return None
    low, high = clip
    return [1 if v <= low else 2 if v >= high else 0 for v in levels]


def meant(levels, width, height, area, clip, sixel_mapping=None, greys=101, marks=None):
    """The picture graphics_show draws of a raw picture, fitted into a square
    area that is a whole multiple of it (enlarged) or half of it (each 2 x 2
    block averaged, halves up; marked where two or more of its four pixels
    are, low first), as (width, height, [(r, g, b)]). The marks (0 none, 1
    low, 2 high, each pixel's) are those of `clip` unless given."""
    if marks is None:
        marks = marks_of(levels, clip)
    if area >= width:
        factor = area // width
        out_w, out_h = width * factor, height * factor
        out_levels = [levels[(y // factor) * width + x // factor]
                      for y in range(out_h) for x in range(out_w)]
        out_marks = None if marks is None else [marks[(y // factor) * width + x // factor]
                                                for y in range(out_h) for x in range(out_w)]
    else:
        assert area * 2 == width == height
        out_w = out_h = area
        out_levels, out_marks = [], [] if marks is not None else None
        for y in range(out_h):
            for x in range(out_w):
                block = [(2 * y + dy) * width + 2 * x + dx for dy in (0, 1) for dx in (0, 1)]
                out_levels.append((sum(levels[i] for i in block) + 2) // 4)
                if marks is not None:
                    lows = sum(1 for i in block if marks[i] == 1)
                    highs = sum(1 for i in block if marks[i] == 2)
                    out_marks.append(1 if lows >= 2 else 2 if highs >= 2 else 0)
    pixels = []
    for i, v in enumerate(out_levels):
        mark = out_marks[i] if out_marks is not None else 0
        colour = LOW_COLOUR if mark == 1 else HIGH_COLOUR if mark == 2 else (v, v, v)
        if sixel_mapping is not None:
            if mark == 0:
                colour = (sixel_mapping(sixel_percent(v, greys)),) * 3
            else:
                colour = tuple(sixel_mapping(sixel_percent(c)) for c in colour)
        pixels.append(colour)
    return out_w, out_h, pixels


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


def tools_present(test_name):
    """Whether Xvfb, ImageMagick's import and xdotool are all here; if not,
    prints the one line that says the test named `test_name` is skipped."""
    missing = [name for name in ("Xvfb", "import", "xdotool") if shutil.which(name) is None]
    if missing:
        print(f"{test_name}: SKIPPED: no {', '.join(missing)} (Debian xvfb imagemagick xdotool)")
    return not missing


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
