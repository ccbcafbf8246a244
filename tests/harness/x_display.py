# SPDX-License-Identifier: MIT
"""Xvfb on a display number it picks itself (-displayfd), so that runs side
by side do not clash; the real terminals (xterm, mlterm, kitty) started on
it, each in a session of its own, its output in a log for a failure's
message; the screen read back; and the waits, each with a deadline. Every
process started is ended with its process group."""
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

from stop_signals import default_actions
from harness.screenshots import mlterm_mapping, xterm_mapping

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


def tools_present(test_name):
    """Whether Xvfb, ImageMagick's import and xdotool are all here; if not,
    prints the one line that says the test named `test_name` is skipped."""
    missing = [name for name in ("Xvfb", "import", "xdotool") if shutil.which(name) is None]
    if missing:
        print(f"{test_name}: SKIPPED: no {', '.join(missing)} (Debian xvfb imagemagick xdotool)")
    return not missing
