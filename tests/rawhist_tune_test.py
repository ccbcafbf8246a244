#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End-to-end tests of rawhist --tune in a pseudo-terminal: keys typed at
the view (split across reads, pasted, an endless escape sequence), the
mouse on the histogram, the clip presets, what c, b and l show, the help,
the bounds it prints, the status line on a narrow terminal, the terminal
put back as it was (mouse reporting off) on every way out (keys, every
signal that ends a process, an error) and while the view is stopped, a
change of size, the picture from a pipe, keys typed before the view is
drawn (ahead of it, or while a slow pipe loads, when nothing is echoed and
the terminal says it is loading), and the refusal without a terminal; Ctrl-Z
in a pipeline at bash's and dash's prompt, which stops the whole job; and
the size of --preview's picture on a small terminal. The view runs under a
small job-control shell, as from a shell prompt, so that a stop signal
stops it. Every read from the terminal has a deadline, and every wait is for
the state it needs: a screen is taken once its status line has come whole,
the first drawn after the keys that make it (or from the start of the
output), never one read before them.

Usage: rawhist_tune_test.py PATH_TO_RAWHIST SAMPLE_RAW [PATH_TO_RAWSTRETCH]
       [unittest options]
PATH_TO_RAWSTRETCH, if given, runs the README's pipeline at the shells.
RAWSTRETCH_EMULATOR: as for end_to_end_test.py. Under wine the view is drawn
on the console that wine makes of the pseudo-terminal, and the tests that
need what only a POSIX terminal has are skipped.
"""
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

from harness import pty_terminal
from harness.stretch import map_level
from stop_signals import (IGNORED, default_actions, leaving_faults_to_the_tools,
                          reaching_the_tool, signal_name)

RAWHIST = SAMPLE = RAWSTRETCH = None
EMULATOR = shlex.split(os.environ.get("RAWSTRETCH_EMULATOR", ""))
UNDER_WINE = any("wine" in w for w in EMULATOR)
POSIX_HOST = os.name == "posix" and not UNDER_WINE
# Generous, for slow emulators; a run that keeps to the deadline takes far less.
DEADLINE = 60
# Longer than the view waits for the rest of a key after a lone Esc.
PAUSE = 0.3

ENTER_SCREEN = b"\x1b[?1049h\x1b[?25l"
PASTE_ON = b"\x1b[?2004h"
MOUSE_ON = b"\x1b[?1002h\x1b[?1003h\x1b[?1006h"
LEAVE_SCREEN = b"\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?2004l\x1b[0m\x1b[?25h\x1b[?1049l"
LEAVE_SCREEN_WINDOWS = b"\x1b[0m\x1b[?25h\x1b[?1049l"  # no bracketed paste on a console
LOADING = b"rawhist: reading the image..."
# A control sequence, to measure a line's width without its colours.
CONTROL_SEQUENCE = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]")
ERASE_LINE = b"\r\x1b[K"

# The session leader of the pseudo-terminal (its standard input), as a shell
# with job control: it starts the command in a process group of its own in
# the foreground, and writes to the status pipe "pid N", then "stopped",
# "continued", and at the end "exit N" or "signal N". SIGUSR1 makes it take
# the terminal for itself (the job is then in the background), SIGUSR2 give
# it back to the job; it reports "foreground shell" or "foreground job".
# SIGTERM makes it kill the job's process group, which it has not yet
# reaped (so the number is still the job's), and end with the job.
# The command dumps no core, whatever signal ends it.
# Arguments: STATUS_FD IGNORE_SIGTSTP(0/1) STDIN_FD(-1: the terminal)
# CLOSED(standard streams to close, as "0,1"; "-" for none) COMMAND...
JOB_SHELL = r"""
import os, resource, select, signal, sys
status, ignore_tstp, stdin_fd = int(sys.argv[1]), sys.argv[2] == "1", int(sys.argv[3])
closed = [int(n) for n in sys.argv[4].split(",") if n != "-"]
def report(text):
    os.write(status, (text + "\n").encode())
pid = os.fork()
if pid == 0:
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    os.setpgid(0, 0)
    signal.signal(signal.SIGTTOU, signal.SIG_IGN)
    os.tcsetpgrp(0, os.getpid())
    for number in (signal.SIGTTOU, signal.SIGPIPE, signal.SIGXFSZ):
        signal.signal(number, signal.SIG_DFL)
    if ignore_tstp:
        signal.signal(signal.SIGTSTP, signal.SIG_IGN)
    if stdin_fd >= 0:
        os.dup2(stdin_fd, 0)
        os.close(stdin_fd)
    os.close(status)
    for fd in closed:
        os.close(fd)
    os.execvp(sys.argv[5], sys.argv[5:])
try:
    os.setpgid(pid, pid)
except OSError:
    pass  # the child has done it, and gone on to run the command
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
def foreground(group, name):
    os.tcsetpgrp(0, group)
    report(f"foreground {name}")
# Waiting in waitpid() would miss a SIGUSR1 that comes just before the call
# (its handler would run only once the job changed again): the shell waits
# in select() on a pipe that every signal's low-level handler writes to,
# then looks at the job without blocking.
wake_read, wake_write = os.pipe()
os.set_blocking(wake_write, False)
signal.set_wakeup_fd(wake_write)
signal.signal(signal.SIGCHLD, lambda *_: None)
signal.signal(signal.SIGUSR1, lambda *_: foreground(os.getpgrp(), "shell"))
signal.signal(signal.SIGUSR2, lambda *_: foreground(pid, "job"))
ending = []
signal.signal(signal.SIGTERM, lambda *_: ending.append(True))
report(f"pid {pid}")
ended = killed = False
while not ended:
    while not ended:
        got, how = os.waitpid(pid, os.WNOHANG | os.WUNTRACED | os.WCONTINUED)
        if got == 0:
            break
        if os.WIFSTOPPED(how):
            report(f"stopped {os.WSTOPSIG(how)}")
        elif os.WIFCONTINUED(how):
            report("continued")
        elif os.WIFSIGNALED(how):
            report(f"signal {os.WTERMSIG(how)}")
            ended = True
        else:
            report(f"exit {os.WEXITSTATUS(how)}")
            ended = True
    if not ended and ending and not killed:
        os.killpg(pid, signal.SIGKILL)
        killed = True
    if not ended:
        select.select([wake_read], [], [])
        os.read(wake_read, 4096)
"""


# In the child: a session of its own, whose controlling terminal is its
# standard input, and every signal's default action, as at a terminal.
controlling_terminal = pty_terminal.controlling_terminal(then=default_actions)


class Session:
    """rawhist --tune under the job-control shell on a pseudo-terminal,
    standard output and error to pipes; standard input the terminal, or
    `image` through a pipe (with `held_image`, only once feed_image() is
    called). `typeahead` is typed before the command starts."""

    def __init__(self, args, rows=24, columns=80, env=None, stdout=subprocess.PIPE,
                 ignore_tstp=False, image=None, closed=(), held_image=False, typeahead=b"",
                 pixels=(0, 0)):
        self.proc = None
        self.closed = False
        self.master, self.slave = pty_terminal.open_terminal()
        self.pixels = pixels  # the size in pixels the terminal reports
        self.resize(rows, columns)
        self.before = termios.tcgetattr(self.slave)
        self.screen = b""
        self.reports = []  # lines from the shell not yet waited for
        if typeahead:
            os.write(self.master, typeahead)
        status_read, status_write = os.pipe()
        image_read = -1
        self.image = None
        if image is not None:
            image_read, image_write = os.pipe()
            self.image = (image_write, image)
            if not held_image:
                self.feed_image()
        # wine draws its console on the terminal only if standard output or
        # error is one; standard output is for the bounds.
        self.proc = subprocess.Popen(
            [sys.executable, "-c", JOB_SHELL, str(status_write), "1" if ignore_tstp else "0",
             str(image_read), ",".join(map(str, closed)) or "-", *EMULATOR, RAWHIST, "--tune",
             *args],
            stdin=self.slave, stdout=stdout,
            stderr=self.slave if UNDER_WINE else subprocess.PIPE, env=env,
            preexec_fn=controlling_terminal,
            pass_fds=[f for f in (status_write, image_read) if f >= 0])
        os.close(status_write)
        if image_read >= 0:
            os.close(image_read)
        self.status = status_read
        try:
            self.pid = int(self.wait_report("pid").split()[1])
        except BaseException:
            self.close()
            raise

    def resize(self, rows, columns):
        """Gives the terminal a new size, which the screens read after it
        are measured by."""
        pty_terminal.set_size(self.slave, rows, columns, self.pixels)
        self.rows, self.columns = rows, columns

    @staticmethod
    def _feed(fd, data):
        try:
            os.write(fd, data)
        except BrokenPipeError:
            pass  # the command has gone
        finally:
            os.close(fd)

    def feed_image(self):
        """Writes the image into its pipe, then closes it."""
        threading.Thread(target=self._feed, args=self.image, daemon=True).start()
        self.image = None

    def _read(self, timeout):
        """Reads what the terminal or the shell has, waiting up to `timeout`;
        False if neither had anything."""
        ready, _, _ = select.select([self.master, self.status], [], [], timeout)
        got = False
        if self.master in ready:
            try:
                data = os.read(self.master, 65536)
            except OSError:  # EIO: no process has the terminal open any more
                data = b""
            self.screen += data
            got = bool(data)
        if self.status in ready:
            data = os.read(self.status, 4096)
            self.reports += data.decode().splitlines()
            got = got or bool(data)
        return got

    def _deadline_passed(self, deadline, what):
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} not in {DEADLINE} s; the shell reported {self.reports}, "
                                 f"the terminal got, last:\n{self.screen[-2000:]!r}")

    def _read_more(self, deadline, what):
        """Reads what comes next, failing once the deadline has passed or
        once nothing more can come (the command stopped or ended)."""
        self._deadline_passed(deadline, what)
        if not self._read(0.5) and any(r.split()[0] in ("stopped", "exit", "signal")
                                       for r in self.reports):
            raise AssertionError(f"{what} never shown: {self.reports}; the terminal got, "
                                 f"last:\n{self.screen[-2000:]!r}")

    def read_until(self, wanted, after=0):
        """Reads the terminal until `wanted` shows after offset `after`."""
        deadline = time.monotonic() + DEADLINE
        while wanted not in self.screen[after:]:
            self._read_more(deadline, repr(wanted))

    def wait_report(self, word, after_continued=False):
        """Waits for the shell's next report, which must start with `word`,
        reading the terminal meanwhile; returns it. With `after_continued`,
        a "continued" before it is passed over: a job continued and at once
        stopped or ended again may or may not be seen running in between."""
        deadline = time.monotonic() + DEADLINE
        while not self.reports or after_continued and self.reports[0] == "continued":
            if self.reports:
                self.reports.pop(0)
                continue
            self._deadline_passed(deadline, f"report {word!r}")
            self._read(0.5)
        report = self.reports.pop(0)
        if report.split()[0] != word:
            raise AssertionError(f"the shell reported {report!r}, not {word!r}")
        return report

    def send(self, keys):
        os.write(self.master, keys)

    def finish(self):
        """Waits for the end, reading the terminal; returns the status (less
        the signal's number for a signal) and the standard output and error."""
        deadline = time.monotonic() + DEADLINE
        # A "continued" is never the end (see wait_report()).
        while not self.reports or self.reports[0] == "continued":
            if self.reports:
                self.reports.pop(0)
                continue
            if time.monotonic() > deadline:
                screen = self.screen
                self.close()
                raise AssertionError(f"no end in {DEADLINE} s; the terminal got, last:\n"
                                     f"{screen[-2000:]!r}")
            self._read(0.1)
        end = self.reports.pop(0).split()
        if self.image is not None:
            os.close(self.image[0])  # never fed
        self.proc.wait(timeout=DEADLINE)
        while self._read(0):
            pass
        out, err = self.proc.communicate(timeout=DEADLINE)
        out = out or b""
        err = err or b""
        if UNDER_WINE:
            out = out.replace(b"\r\n", b"\n")  # Windows text mode
        # qemu's own word on a program that a signal's core dump ended.
        err = re.sub(rb"qemu: uncaught target signal [^\n]*\n", b"", err)
        self.after = termios.tcgetattr(self.slave)
        for fd in (self.master, self.slave, self.status):
            os.close(fd)
        self.closed = True
        status = int(end[1]) if end[0] == "exit" else -int(end[1])
        return status, out.decode(), err.decode()

    def close(self):
        """Ends the command and the shell if they still run, and closes all
        that the session opened; nothing to do after finish()."""
        if self.closed:
            return
        self.closed = True
        if self.proc is not None:
            # The shell kills the command and ends with it.
            self.proc.terminate()
            try:
                self.proc.wait(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            for stream in (self.proc.stdout, self.proc.stderr):
                if stream is not None:
                    stream.close()
        fds = [self.master, self.slave]
        if getattr(self, "status", None) is not None:
            fds.append(self.status)
        if getattr(self, "image", None) is not None:
            fds.append(self.image[0])  # never fed
            self.image = None
        for fd in fds:
            os.close(fd)

    @staticmethod
    def _text(frame):
        """A screen's bytes from its cursor home on, as text with the
        colours' escapes."""
        frame = frame.split(LEAVE_SCREEN)[0].decode()
        for code in ("\x1b[K", "\x1b[J", "\r"):
            frame = frame.replace(code, "")
        return frame

    def last_frame(self, after=0):
        """The last screen drawn (after offset `after`), as lines of text with
        the colours' escapes; once the command has ended, whole."""
        return self._text(self.screen[after:].rsplit(b"\x1b[H", 1)[1])

    def _whole_frames(self, after):
        """The screens drawn from a cursor home after offset `after` whose
        last row, the status line, has come whole (it ends in an erase, or
        fills the width), first to last, each as its lines; measured by the
        terminal's size. Whatever came before the first cursor home after
        `after` belongs to a screen begun before it, and is passed over."""
        for drawn in self.screen[after:].split(b"\x1b[H")[1:]:
            lines = drawn.split(LEAVE_SCREEN)[0].replace(b"\r", b"").split(b"\n")
            if len(lines) < self.rows:
                continue
            last = lines[self.rows - 1]
            width = len(CONTROL_SEQUENCE.sub(b"", last).decode(errors="replace"))
            if last.endswith(b"\x1b[K") or width >= self.columns:
                yield self._text(b"\n".join(lines[:self.rows])).split("\n")

    def frame(self, status, after=0):
        """Reads until a whole screen whose status line starts with `status`
        has been drawn after offset `after` (by default: from the start), and
        returns the first such screen's lines."""
        deadline = time.monotonic() + DEADLINE
        while True:
            for lines in self._whole_frames(after):
                if CONTROL_SEQUENCE.sub(b"", lines[-1].encode()).decode().startswith(status):
                    return lines
            self._read_more(deadline, f"a screen of {self.rows} rows whose status line starts "
                                      f"with {status!r}")

    def show(self, keys, status):
        """Types `keys`, waits for the first whole screen drawn after them
        whose status line starts with `status`, and returns its lines. Under
        wine, whose console draws in pieces of its own, it waits for the
        status line only, and returns None."""
        mark = len(self.screen)
        self.send(keys)
        if UNDER_WINE:
            self.read_until(status.encode(), after=mark)
            return None
        return self.frame(status, after=mark)


def status_line(session, keys, status, holding=""):
    """Types `keys` and returns the first status line drawn after them that
    starts with `status` and holds `holding`, however much of the screen was
    drawn with it (the rows under a picture in pixels alone). Every line
    drawn since the keys is looked at, those read in one go with an earlier
    one too."""
    mark = len(session.screen)
    session.send(keys)
    deadline = time.monotonic() + DEADLINE
    pattern = re.compile(rb"\n(" + re.escape(status.encode()) + rb"[^\r\n\x1b]*)")
    while True:
        # Whole: its rest erased, or as wide as the screen.
        for found in pattern.finditer(session.screen, mark):
            line = found.group(1)
            whole = session.screen.startswith(b"\x1b[K", found.end()) or \
                len(line) >= session.columns
            if whole and holding.encode() in line:
                return line.decode()
        session._read_more(deadline, f"a status line that starts with {status!r}"
                           + (f" and holds {holding!r}" if holding else ""))


def mouse(action, column, row):
    """The SGR report of the left button's press, move or release, or of a
    move with no button down (hover), at a cell counted from 0."""
    button, final = {"press": (0, "M"), "drag": (32, "M"), "release": (0, "m"),
                     "hover": (35, "M")}[action]
    return f"\x1b[<{button};{column + 1};{row + 1}{final}".encode()


class ShellSession:
    """An interactive shell with job control (bash or dash) on a
    pseudo-terminal of its own, in `folder`, as a person has one at a
    terminal: commands are typed at its prompt."""

    PROMPT = b"%ready% "

    def __init__(self, shell, folder):
        self.master, slave = pty_terminal.open_terminal(24, 80)
        env = dict(os.environ, PS1=self.PROMPT.decode(), TERM="xterm", NO_COLOR="1")
        env.pop("ENV", None)  # an interactive dash would read the file it names
        argv = [shell, "--norc", "--noprofile", "-i"] if shell == "bash" else [shell, "-i"]
        self.proc = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=folder,
                                     env=env, preexec_fn=controlling_terminal)
        os.close(slave)
        self.screen = b""
        self.read_until(self.PROMPT)

    def read_until(self, wanted, after=0):
        """Reads the terminal until `wanted` shows after offset `after`."""
        deadline = time.monotonic() + DEADLINE
        while wanted not in self.screen[after:]:
            if time.monotonic() > deadline:
                raise AssertionError(f"{wanted!r} not in {DEADLINE} s; the terminal got, last:\n"
                                     f"{self.screen[-2000:]!r}")
            if select.select([self.master], [], [], 0.5)[0]:
                try:
                    self.screen += os.read(self.master, 65536)
                except OSError:  # EIO: the shell has gone
                    raise AssertionError(f"{wanted!r} never shown; the terminal got, last:\n"
                                         f"{self.screen[-2000:]!r}")

    def type(self, keys):
        os.write(self.master, keys)

    def close(self):
        """Ends the shell and, by the hang-up, any job it still has."""
        os.close(self.master)
        try:
            self.proc.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


@unittest.skipUnless(os.name == "posix", "needs pseudo-terminals")
class TuneTest(unittest.TestCase):
    def session(self, *args, **kwargs):
        """A Session, ended and closed when the test ends however it ends."""
        session = Session(*args, **kwargs)
        self.addCleanup(session.close)
        return session

    def assert_restored(self, session, shown=1):
        """The terminal as it was, after the view was shown `shown` times."""
        self.assertEqual(session.after, session.before, "terminal modes not put back")
        if UNDER_WINE:
            # wine's console passes the escapes on, breaking lines at its
            # width even inside them, and adds its own cursor escapes.
            screen = session.screen.replace(b"\r\r\n", b"")
            self.assertIn(ENTER_SCREEN, screen)
            self.assertGreater(screen.rfind(LEAVE_SCREEN_WINDOWS), screen.rfind(b"\x1b[H"),
                               screen[-200:])
            return
        self.assertEqual(session.screen.count(ENTER_SCREEN), shown)
        self.assertEqual(session.screen.count(PASTE_ON), shown)
        self.assertEqual(session.screen.count(MOUSE_ON), shown)
        self.assertEqual(session.screen.count(LEAVE_SCREEN), shown)
        self.assertTrue(session.screen.endswith(LEAVE_SCREEN), session.screen[-200:])

    def assert_shown_again_and_in_use(self, session, mark):
        """After a stop, from offset `mark`: the view is shown again, keys act
        as they are typed, and Enter prints the bounds with the terminal put
        back."""
        session.read_until(ENTER_SCREEN + b"\x1b[H", after=mark)
        session.read_until(b"low 108  high 130", after=mark)
        mark = len(session.screen)
        session.send(b"\x1b[C")
        session.read_until(b"low 109  high 130", after=mark)
        session.send(b"\r")
        self.assertEqual(session.finish(), (0, "109 130\n", ""))
        self.assert_restored(session, shown=2)

    def test_keys_move_the_bounds_and_enter_prints_them(self):
        rows = [
            # keys after the first screen, expected standard output
            (b"\x1b[C\x1b[C\x1b[C\x1b[B\x1b[B\r", "111 128\n"),  # the suggested 108 130, moved
            (b"\x1b[1;2D\x1b[5~\x1b[5~\r", "98 150\n"),  # Shift+Left, PgUp twice: by 10
            (b"\x1b[C\x1b[Aa\r", "108 130\n"),  # moved, then back to the suggested bounds
            (b"s\r", "130 108\n"),  # swapped
            (b"\x1bOD\x1bOA\n", "107 131\n"),  # application cursor keys, and a line feed
        ]
        for keys, printed in rows:
            with self.subTest(keys=keys):
                session = self.session([SAMPLE, "256"])
                session.read_until(b"low 108  high 130")
                session.send(keys)
                status, out, err = session.finish()
                self.assertEqual((status, out, err), (0, printed, ""))
                self.assert_restored(session)

    def test_leaving_prints_nothing_and_exits_1(self):
        for keys in (b"\x1b", b"q", b"\x03", b"\x1b[C\x1b"):
            with self.subTest(keys=keys):
                session = self.session([SAMPLE, "256"])
                session.read_until(b"low 108  high 130")
                session.send(keys)
                self.assertEqual(session.finish(), (1, "", ""))
                self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "Windows has no POSIX signals")
    def test_signals_restore_the_terminal_and_end_by_the_signal(self):
        for number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGALRM,
                       signal.SIGUSR1):
            with self.subTest(signal=number):
                session = self.session([SAMPLE, "256"])
                session.read_until(b"low 108  high 130")
                os.kill(session.pid, number)
                status, out, _ = session.finish()
                self.assertEqual((status, out), (-number, ""))
                self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "Windows has no job control")
    def test_a_stop_puts_the_terminal_back_and_continuing_shows_the_view_again(self):
        stops = [
            ("Ctrl-Z", lambda session: session.send(b"\x1a")),
            ("SIGTSTP", lambda session: os.kill(session.pid, signal.SIGTSTP)),
        ]
        for name, stop in stops:
            with self.subTest(stop=name):
                session = self.session([SAMPLE, "256"], env=dict(os.environ, NO_COLOR="1"))
                session.read_until(b"low 108  high 130")
                mark = len(session.screen)
                stop(session)
                self.assertEqual(session.wait_report("stopped"), f"stopped {signal.SIGTSTP}")
                # Stopped: the main screen, the cursor and the modes as before.
                session.read_until(LEAVE_SCREEN, after=mark)
                self.assertEqual(termios.tcgetattr(session.slave), session.before)
                self.assertEqual(session.screen.count(MOUSE_ON), 1)
                # Resized while stopped, then continued: drawn again at the new
                # size, the mouse reported again, and keys act as they are
                # typed.
                session.resize(12, 60)
                mark = len(session.screen)
                os.kill(session.pid, signal.SIGCONT)
                session.wait_report("continued")
                self.assert_shown_again_and_in_use(session, mark)
                self.assertIn(MOUSE_ON, session.screen[mark:])
                lines = session.last_frame().split("\n")
                # 39 x 39 picture pixels merged 2 x 2 in the 10 rows there are.
                self.assertEqual([len(line) for line in lines[:8]], [20] * 8)
                self.assertEqual(len(lines), 12)

    @unittest.skipIf(UNDER_WINE, "Windows has no job control")
    def test_continued_in_the_background_it_waits_for_the_foreground(self):
        # As with less: a view continued in the background (bg) stops again
        # as it takes the terminal, and comes back whole once brought to the
        # foreground (fg); a stopped view that is killed (kill %1: SIGTERM,
        # then SIGCONT) ends by the signal, with the terminal left as the
        # shell has it.
        for ending in ("fg", "kill"):
            with self.subTest(then=ending):
                session = self.session([SAMPLE, "256"], env=dict(os.environ, NO_COLOR="1"))
                session.read_until(b"low 108  high 130")
                session.send(b"\x1a")
                self.assertEqual(session.wait_report("stopped"), f"stopped {signal.SIGTSTP}")
                os.kill(session.proc.pid, signal.SIGUSR1)
                session.wait_report("foreground")
                mark = len(session.screen)
                if ending == "kill":
                    os.kill(session.pid, signal.SIGTERM)
                    os.kill(session.pid, signal.SIGCONT)
                    self.assertEqual(session.finish(), (-signal.SIGTERM, "", ""))
                    self.assertNotIn(ENTER_SCREEN, session.screen[mark:])
                    self.assert_restored(session)
                    continue
                os.kill(session.pid, signal.SIGCONT)
                self.assertEqual(session.wait_report("stopped", after_continued=True),
                                 f"stopped {signal.SIGTTOU}")
                self.assertNotIn(ENTER_SCREEN, session.screen[mark:])
                self.assertEqual(termios.tcgetattr(session.slave), session.before)
                os.kill(session.proc.pid, signal.SIGUSR2)
                session.wait_report("foreground")
                os.kill(session.pid, signal.SIGCONT)
                session.wait_report("continued")
                self.assert_shown_again_and_in_use(session, mark)

    @unittest.skipIf(UNDER_WINE, "Windows has no job control")
    def test_ctrl_z_in_a_pipeline_stops_the_whole_job_at_a_shell(self):
        # As Ctrl-Z does in the terminal's usual mode: every process of the
        # job stops, so that the shell says the job is stopped and takes the
        # terminal back, and fg brings the view back, drawn again.
        shells = [shell for shell in ("bash", "dash") if shutil.which(shell)]
        if not shells:
            self.skipTest("neither bash nor dash is installed")
        def command(*words):
            return " ".join(shlex.quote(word) for word in EMULATOR + list(words))

        tune = f"{command(RAWHIST)} --tune {shlex.quote(SAMPLE)} 256"
        pipelines = [("to cat", f"{tune} | cat")]
        if RAWSTRETCH:
            pipelines.append(("the README's, to rawstretch",
                              f'{{ echo "{SAMPLE} 256 out.raw"; {tune}; }} | '
                              f"{command(RAWSTRETCH)} > stretch.log"))
        for shell in shells:
            for name, pipeline in pipelines:
                with self.subTest(shell=shell, pipeline=name), \
                        tempfile.TemporaryDirectory() as folder:
                    session = ShellSession(shell, folder)
                    try:
                        mark = len(session.screen)
                        session.type(pipeline.encode() + b"\r")
                        session.read_until(b"low 108  high 130", after=mark)
                        mark = len(session.screen)
                        session.type(b"\x1a")
                        session.read_until(LEAVE_SCREEN, after=mark)
                        session.read_until(b"Stopped", after=mark)
                        session.read_until(session.PROMPT, after=mark)
                        mark = len(session.screen)
                        session.type(b"fg\r")
                        session.read_until(ENTER_SCREEN, after=mark)
                        session.read_until(b"low 108  high 130", after=mark)
                        mark = len(session.screen)
                        session.type(b"\x1b[C\r")
                        session.read_until(session.PROMPT, after=mark)
                        ended = len(session.screen)
                        session.type(b'echo "status $?"\r')
                        session.read_until(b"status 0\r\n", after=ended)
                        if RAWSTRETCH and "rawstretch" in name:
                            with open(os.path.join(folder, "out.raw"), "rb") as out:
                                self.assertEqual(len(out.read()), 256 * 256)
                            with open(os.path.join(folder, "stretch.log")) as log:
                                self.assertTrue(log.read().endswith("0\n100\n200\n"))
                        else:
                            self.assertIn(b"109 130\r\n", session.screen[mark:ended])
                    finally:
                        session.close()

    @unittest.skipIf(UNDER_WINE, "Windows has no job control")
    def test_ctrl_z_does_nothing_where_sigtstp_is_ignored(self):
        session = self.session([SAMPLE, "256"], ignore_tstp=True)
        session.read_until(b"low 108  high 130")
        os.kill(session.pid, signal.SIGTSTP)
        session.send(b"\x1a\x1b[C")
        session.read_until(b"low 109  high 130")
        session.send(b"\r")
        self.assertEqual(session.finish(), (0, "109 130\n", ""))
        self.assertEqual(session.reports, [])
        self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "wine's console reads the terminal's escapes itself")
    def test_ctrl_c_leaves_inside_a_paste_whose_end_never_comes(self):
        # Nothing else acts there, Esc and Ctrl-Z included: they are pasted.
        session = self.session([SAMPLE, "256"])
        session.read_until(b"low 108  high 130")
        session.send(b"\x1b[200~q\r\x1b\x1a")
        session.send(b"\x03")
        self.assertEqual(session.finish(), (1, "", ""))
        self.assertEqual(session.reports, [])
        self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "Windows has no POSIX signals")
    def test_every_signal_that_ends_a_process_puts_the_terminal_back(self):
        # Every one a handler can catch, a fault's (SIGSEGV, SIGABRT, ...)
        # among them, and the view then ends by it; but SIGPIPE and
        # SIGXFSZ, which rawhist ignores so that a failed write is reported.
        env = leaving_faults_to_the_tools()
        for number in reaching_the_tool(EMULATOR):
            with self.subTest(signal=signal_name(number)):
                session = self.session([SAMPLE, "256"], env=env)
                session.read_until(b"low 108  high 130")
                os.kill(session.pid, number)
                if number in IGNORED:
                    session.show(b"\x1b[C", "low 109  high 130")
                    session.send(b"\r")
                    self.assertEqual(session.finish(), (0, "109 130\n", ""))
                else:
                    status, out, _ = session.finish()
                    self.assertEqual((status, out), (-number, ""))
                self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "wine's console keeps a size of its own")
    def test_a_narrow_status_line_leaves_out_whole_fields(self):
        # Never part of a number: "low 108  high 1" would pass for a bound.
        env = dict(os.environ, NO_COLOR="1")
        for columns, status in ((6, ""), (15, "low 108"), (16, "low 108"),
                                (17, "low 108  high 130")):
            with self.subTest(columns=columns):
                session = self.session([SAMPLE, "256"], columns=columns, env=env)
                self.assertEqual(session.frame("")[-1], status)
                session.send(b"\r")
                self.assertEqual(session.finish(), (0, "108 130\n", ""))
                self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "wine's console turns what the terminal has into key records "
                     "only once the view waits for them (windows_console_test.py types them "
                     "into the console itself)")
    def test_keys_typed_ahead_of_the_view_are_dropped(self):
        # Typed before the view was seen, they would choose bounds nobody saw.
        for keys in (b"\r", b"s\r", b"q"):
            with self.subTest(keys=keys):
                session = self.session([SAMPLE, "256"], typeahead=keys)
                session.read_until(b"low 108  high 130")
                session.show(b"\x1b[C", "low 109  high 130")
                session.send(b"\r")
                self.assertEqual(session.finish(), (0, "109 130\n", ""))
                self.assert_restored(session)

    @unittest.skipUnless(POSIX_HOST, "needs a POSIX terminal")
    def test_while_a_slow_pipe_loads_keys_are_neither_echoed_nor_taken(self):
        # The terminal says it is loading; the notice goes as the view comes.
        with open(SAMPLE, "rb") as f:
            data = f.read()
        session = self.session(["/dev/stdin", "256"], image=data, held_image=True)
        session.read_until(LOADING)
        mark = len(session.screen)
        session.send(b"q\r\x1b[C")
        session.feed_image()
        session.read_until(ENTER_SCREEN, after=mark)
        self.assertEqual(session.screen[mark:].split(ENTER_SCREEN)[0], ERASE_LINE)
        session.read_until(b"low 108  high 130", after=mark)
        session.show(b"\x1b[D", "low 107  high 130")
        session.send(b"\r")
        self.assertEqual(session.finish(), (0, "107 130\n", ""))
        self.assert_restored(session)

    @unittest.skipUnless(POSIX_HOST, "needs a POSIX terminal")
    def test_a_signal_while_a_slow_pipe_loads_puts_the_terminal_back(self):
        # Keys such as Ctrl-C act as usual while the image loads.
        env = leaving_faults_to_the_tools()
        rows = [("Ctrl-C", lambda session: session.send(b"\x03"), signal.SIGINT),
                ("Ctrl-\\", lambda session: session.send(b"\x1c"), signal.SIGQUIT),
                ("SIGTERM", lambda session: os.kill(session.pid, signal.SIGTERM), signal.SIGTERM),
                ("SIGSEGV", lambda session: os.kill(session.pid, signal.SIGSEGV), signal.SIGSEGV)]
        for name, stop, number in rows:
            with self.subTest(name):
                session = self.session(["/dev/stdin", "256"], image=b"", held_image=True, env=env)
                session.read_until(LOADING)
                stop(session)
                self.assertEqual(session.finish(), (-number, "", ""))
                self.assertEqual(session.after, session.before)
                self.assertTrue(session.screen.endswith(LOADING + ERASE_LINE),
                                session.screen[-200:])

    @unittest.skipUnless(POSIX_HOST, "needs a POSIX terminal and job control")
    def test_ctrl_z_while_a_slow_pipe_loads_stops_with_the_terminal_put_back(self):
        with open(SAMPLE, "rb") as f:
            data = f.read()
        session = self.session(["/dev/stdin", "256"], image=data, held_image=True)
        session.read_until(LOADING)
        mark = len(session.screen)
        session.send(b"\x1a")
        self.assertEqual(session.wait_report("stopped"), f"stopped {signal.SIGTSTP}")
        session.read_until(ERASE_LINE, after=mark)
        self.assertEqual(termios.tcgetattr(session.slave), session.before)
        # Continued: the notice again, and again no echo.
        mark = len(session.screen)
        os.kill(session.pid, signal.SIGCONT)
        session.wait_report("continued")
        session.read_until(LOADING, after=mark)
        mark = len(session.screen)
        session.send(b"q")
        session.feed_image()
        session.read_until(ENTER_SCREEN, after=mark)
        self.assertEqual(session.screen[mark:].split(ENTER_SCREEN)[0], ERASE_LINE)
        session.read_until(b"low 108  high 130", after=mark)
        session.send(b"\r")
        self.assertEqual(session.finish(), (0, "108 130\n", ""))
        self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "wine's console reads the terminal's escapes itself")
    def test_keys_split_across_reads_pastes_and_endless_sequences(self):
        rows = [
            # pieces typed a pause apart, expected standard output
            ("a key sequence split across reads", [b"\x1b[1;", b"2C\r"], "118 130\n"),
            ("a paste: no key, however split",
             [b"\x1b[200~q\r\x1aa\x1b[2", b"01~\x1b[C\r"], "109 130\n"),
            ("an endless escape sequence, dropped up to its final byte",
             [b"\x1b[" + b"1;" * 20000, b"q", b"\x1b[C\r"], "109 130\n"),
        ]
        for name, pieces, printed in rows:
            with self.subTest(name):
                session = self.session([SAMPLE, "256"])
                session.read_until(b"low 108  high 130")
                for i, piece in enumerate(pieces):
                    if i > 0:
                        time.sleep(PAUSE)
                    session.send(piece)
                self.assertEqual(session.finish(), (0, printed, ""))
                self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "the console decodes the terminal's bytes into key records itself")
    def test_a_key_is_drawn_though_more_bytes_came_with_it(self):
        # The view draws once the input that came is acted on: bytes that
        # make no key yet must not hold the screen back.
        for more in (b"\x1b[200~abc", b"\x1b[1;", b"\x1b[<0;5"):
            with self.subTest(more=more):
                session = self.session([SAMPLE, "256"])
                session.read_until(b"low 108  high 130")
                session.show(b"\x1b[C" + more, "low 109  high 130")
                session.send(b"\x1b[201~\x1b[201~" if more.startswith(b"\x1b[200~") else b"A")
                session.show(b"\x1b[C", "low 110  high 130")
                session.send(b"\r")
                self.assertEqual(session.finish(), (0, "110 130\n", ""))
                self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "wine's console keeps its size when the terminal's changes")
    def test_starts_at_the_given_bounds_and_redraws_at_a_new_size(self):
        env = dict(os.environ, NO_COLOR="1")
        session = self.session(["--stretch", "100", "140", SAMPLE, "256"], rows=24, columns=80,
                               env=env)
        # 256 x 256 pixels beside the histogram, in the 39 columns and 23
        # rows it leaves (below it, 17 rows: 34 x 34): 39 x 39 picture
        # pixels, 20 rows of 39 characters, the histogram from column 40.
        lines = session.frame("low 100  high 140")
        self.assertEqual([line[39] for line in lines[:23]], [" "] * 23)
        self.assertIn("[", lines[21][40:])
        mark = len(session.screen)
        session.resize(12, 60)
        # 10 rows and the one-line histogram under the picture: its pixels
        # merged 2 x 2, 20 characters wide.
        lines = session.frame("low 100  high 140", after=mark)
        self.assertEqual([len(line) for line in lines[:8]], [20] * 8)
        self.assertEqual(len(lines), 12)
        session.send(b"\r")
        self.assertEqual(session.finish(), (0, "100 140\n", ""))

    @unittest.skipIf(UNDER_WINE, "wine's console reads keys from standard input")
    def test_a_pipe_shows_the_picture_a_file_does(self):
        env = dict(os.environ, NO_COLOR="1")
        frames = []
        for args, image in (([SAMPLE, "256"], None), (["/dev/stdin", "256"], SAMPLE)):
            data = None
            if image:
                with open(image, "rb") as f:
                    data = f.read()
            session = self.session(args, env=env, image=data)
            session.read_until(b"low 108  high 130")
            session.send(b"\r")
            self.assertEqual(session.finish(), (0, "108 130\n", ""))
            frames.append(session.last_frame())
        # 256 x 256 pixels beside the histogram: 39 x 39 picture pixels, the
        # histogram from column 40.
        lines = frames[1].split("\n")
        self.assertEqual([line[39] for line in lines[:23]], [" "] * 23)
        self.assertIn("[", lines[21][40:])
        self.assertEqual(frames[1], frames[0])

    @unittest.skipIf(UNDER_WINE, "wine's console reads keys from standard input")
    def test_a_pipe_too_large_to_hold_is_drawn_from_a_temporary_copy_or_says_why_not(self):
        # 4096 x 8200 pixels, 33.6 MB: past the 32 MiB held in memory. With
        # kitty graphics named and tmux set, nothing is asked of the
        # terminal: the picture is drawn at once, from the copy; with no
        # folder for one, in half blocks, the status line saying why.
        data = b"".join(bytes([60 if (y // 3) % 2 == 0 else 127]) * 4096 for y in range(8200))
        scratch = tempfile.mkdtemp(prefix="rawhist-tune-")
        self.addCleanup(shutil.rmtree, scratch, ignore_errors=True)
        args = ["--graphics=kitty", "--stretch", "100", "140", "/dev/stdin", "4096"]
        for folder, copied in ((scratch, True), (os.path.join(scratch, "missing"), False)):
            with self.subTest(copied=copied):
                env = dict(os.environ, TERM="xterm-kitty", TMUX="/tmp/none,1,0", TMPDIR=folder)
                session = self.session(args, columns=160, env=env, image=data)
                if copied:
                    session.read_until(b"\x1b_G")
                    self.assertNotIn(b"half blocks", session.screen)
                else:
                    session.read_until(b"picture: stretched   ? help  Enter: accept  q: quit  "
                                       b"half blocks: no temporary copy (No such file or "
                                       b"directory)")
                    self.assertNotIn(b"\x1b_G", session.screen)
                session.send(b"\r")
                self.assertEqual(session.finish(), (0, "100 140\n", ""))
        self.assertEqual(os.listdir(scratch), [])

    @unittest.skipIf(UNDER_WINE, "wine's console keeps its size when the terminal's changes")
    def test_an_absurd_size_neither_ends_the_view_nor_takes_memory(self):
        session = self.session([SAMPLE, "256"], rows=30000, columns=30000)
        session.read_until(b"low 108  high 130")
        for rows, columns in ((24, 80), (30000, 30000), (2, 10), (24, 80)):
            mark = len(session.screen)
            session.resize(rows, columns)
            session.read_until(b"\x1b[H", after=mark)
            session.read_until(b"low 1", after=mark)
        session.send(b"\r")
        self.assertEqual(session.finish(), (0, "108 130\n", ""))
        self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "wine's console passes no mouse on (see windows_console_test.py)")
    def test_the_mouse_on_the_histogram_sets_and_drags_the_nearer_bound(self):
        env = dict(os.environ, NO_COLOR="1")
        session = self.session([SAMPLE, "256"], rows=24, columns=120, env=env)
        lines = session.frame("low 108  high 130")
        # 120 x 24: the status line last, over it the line of levels, the
        # marks, and the bars, beside the picture, two columns to a level. A
        # level written there starts at its column.
        levels, marks, bars = len(lines) - 2, len(lines) - 3, len(lines) - 4

        def written(level):
            return lines[levels].index(f" {level} ") + 1

        # The columns of a level, from those of the levels written.
        per_level = (written(110) - written(105)) // 5

        def column(level):
            return written(105) + per_level * (level - 105)

        low_mark, high_mark = lines[marks].index("["), lines[marks].index("]")
        # A press left of the low bound's mark (on the bars) lowers it to the
        # level written there; one right of the high bound's (on the line of
        # marks) raises that.
        self.assertLess(column(105), low_mark)
        session.show(mouse("press", column(105), bars) + mouse("release", column(105), bars),
                     "low 105  high 130")
        self.assertGreater(column(135), high_mark)
        session.show(mouse("press", column(135), marks) + mouse("release", column(135), marks),
                     "low 105  high 135")
        # A drag moves the nearer bound through every column it passes (a
        # level's first or last), on the histogram's rows or not, until the
        # release.
        self.assertEqual(per_level, 2)
        session.send(mouse("press", column(105), marks))
        for level in range(106, 116):
            at = column(level) + (per_level - 1 if level % 2 else 0)
            session.show(mouse("drag", at, 3), f"low {level}  high 135")
        session.show(mouse("drag", column(116) + 1, 3) + mouse("release", column(116), 3),
                     "low 116  high 135")
        # After the release, a move is no drag.
        session.show(mouse("drag", column(125), marks) + b"\x1b[C", "low 117  high 135")
        session.send(b"\r")
        self.assertEqual(session.finish(), (0, "117 135\n", ""))
        self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "wine's console has no pixel size to give")
    def test_the_pointer_reads_levels_and_a_region_gives_the_bounds(self):
        # kitty's graphics named, on a terminal of 8 x 16 pixel cells.
        session = self.session(["--graphics=kitty", SAMPLE, "256"], pixels=(640, 384),
                               env=dict(os.environ, NO_COLOR="1"))
        session.read_until(b"\x1b_Ga=T")  # the picture shown in pixels
        session.read_until(b"low 108  high 130  clipped")
        with open(SAMPLE, "rb") as f:
            image = f.read()
        readout = re.compile(r"x (\d+) y (\d+): (\d+) -> (\d+)(?:  (\d+) x (\d+): (\d+)\.\.(\d+))?")

        def hover(column, row, bounds=(108, 130)):
            """The readout with the pointer moved over cell (column, row):
            the image pixel, its level, and the lowest and highest under
            the cell, each checked against the file's bytes."""
            line = status_line(session, mouse("hover", column, row),
                               f"low {bounds[0]}  high {bounds[1]}  x ")
            found = readout.search(line)
            self.assertTrue(found, line)
            x, y, level, stretched = (int(found.group(i)) for i in range(1, 5))
            self.assertEqual(level, image[y * 256 + x], f"x {x} y {y}")
            self.assertEqual(stretched, map_level(level, *bounds))
            lowest, highest = level, level
            if found.group(5):
                lowest, highest = int(found.group(7)), int(found.group(8))
                self.assertLessEqual(lowest, level)
                self.assertGreaterEqual(highest, level)
            return x, y, lowest, highest

        points = [hover(column, row) for column, row in ((1, 1), (9, 4), (17, 6), (24, 9))]
        self.assertEqual(sorted(set(points)), points)  # further right and down, further in
        # Off the picture (on the status line), the status line as before.
        status_line(session, mouse("hover", 40, session.rows - 1), "low 108  high 130  clipped")
        # [ and ]: the lowest and the highest under the pointer.
        _, _, lowest, _ = hover(9, 4)
        status_line(session, b"[", f"low {lowest}  high 130")
        _, _, _, highest = hover(24, 9, (lowest, 130))
        status_line(session, b"]", f"low {lowest}  high {highest}")
        # A drag from one cell to another marks a region: its pixels' own
        # suggested bounds, as the file's bytes of that rectangle give them.
        first = hover(2, 1, (lowest, highest))
        last = hover(20, 8, (lowest, highest))
        session.send(mouse("press", 2, 1) + mouse("drag", 11, 5) + mouse("drag", 20, 8))
        # Screens drawn before the release came show no region.
        line = status_line(session, mouse("release", 20, 8), "low ", holding="region")
        found = re.search(r"region (\d+) x (\d+) at (\d+),(\d+)", line)
        self.assertTrue(found, line)
        width, height, left, top = (int(n) for n in found.groups())
        for x, y, _, _ in (first, last):
            self.assertTrue(left <= x < left + width and top <= y < top + height, (x, y))
        region = sorted(image[(top + y) * 256 + left + x]
                        for y in range(height) for x in range(width))
        n = max(1, -(-len(region) * 5 // 1000))  # ceil(0.5 % of them)
        low, high = region[n - 1], region[len(region) - n]
        self.assertNotEqual((low, high), (108, 130))
        self.assertTrue(line.startswith(f"low {low}  high {high}  region"), line)
        # a: the whole image again (the pointer still over the picture).
        self.assertNotIn("region", status_line(session, b"a", "low 108  high 130  x "))
        session.send(mouse("press", 2, 1) + mouse("drag", 20, 8) + mouse("release", 20, 8))
        session.read_until(f"low {low}  high {high}  region".encode())
        session.send(b"\r")
        self.assertEqual(session.finish(), (0, f"{low} {high}\n", ""))
        self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "wine's console passes no mouse on (see windows_console_test.py)")
    def test_in_half_blocks_the_pointer_reads_levels_and_a_region_gives_the_bounds(self):
        # No graphics: each cell stands for a rectangle of the image, whose
        # lowest and highest levels the status line gives; from a file or a
        # pipe alike.
        with open(SAMPLE, "rb") as f:
            image = f.read()
        for args, data in (([SAMPLE, "256"], None), (["/dev/stdin", "256"], image)):
            with self.subTest(args=args):
                self.check_half_block_readout(args, data, image)

    def check_half_block_readout(self, args, data, image):
        session = self.session(["--graphics=blocks"] + args, image=data,
                               env=dict(os.environ, NO_COLOR="1"))
        session.read_until(b"low 108  high 130  clipped")
        readout = re.compile(r"x (\d+)\.\.(\d+) y (\d+)\.\.(\d+): (\d+)\.\.(\d+)")

        def hover(column, row, bounds=(108, 130)):
            """The readout with the pointer over cell (column, row): the
            image rectangle and its lowest and highest levels, checked
            against the file's bytes."""
            line = status_line(session, mouse("hover", column, row),
                               f"low {bounds[0]}  high {bounds[1]}  x ")
            found = readout.search(line)
            self.assertTrue(found, line)
            left, right, top, bottom, lowest, highest = (int(n) for n in found.groups())
            levels = [image[y * 256 + x]
                      for y in range(top, bottom + 1) for x in range(left, right + 1)]
            self.assertEqual((lowest, highest), (min(levels), max(levels)), line)
            return left, right, top, bottom, lowest, highest

        rects = [hover(column, row)[:4] for column, row in ((0, 0), (1, 0), (0, 1), (30, 8))]
        # Neighbouring cells, neighbouring rectangles.
        self.assertEqual(rects[1][0], rects[0][1] + 1)
        self.assertEqual(rects[2][2], rects[0][3] + 1)
        status_line(session, mouse("hover", 40, session.rows - 1), "low 108  high 130  clipped")
        lowest = hover(5, 3)[4]
        status_line(session, b"[", f"low {lowest}  high 130")
        highest = hover(12, 6, (lowest, 130))[5]
        status_line(session, b"]", f"low {lowest}  high {highest}")
        # A drag marks the cells' blocks: the suggested bounds of those
        # bytes of the file.
        first = hover(2, 1, (lowest, highest))
        last = hover(20, 5, (lowest, highest))
        session.send(mouse("press", 2, 1) + mouse("drag", 11, 3) + mouse("drag", 20, 5))
        # Screens drawn before the release came show no region.
        line = status_line(session, mouse("release", 20, 5), "low ", holding="region")
        found = re.search(r"region (\d+) x (\d+) at (\d+),(\d+)", line)
        self.assertTrue(found, line)
        self.assertEqual(tuple(int(n) for n in found.groups()),
                         (last[1] + 1 - first[0], last[3] + 1 - first[2], first[0], first[2]))
        width, height, left, top = (int(n) for n in found.groups())
        region = sorted(image[(top + y) * 256 + left + x]
                        for y in range(height) for x in range(width))
        n = max(1, -(-len(region) * 5 // 1000))  # ceil(0.5 % of them)
        low, high = region[n - 1], region[len(region) - n]
        self.assertNotEqual((low, high), (108, 130))
        self.assertTrue(line.startswith(f"low {low}  high {high}  region"), line)
        session.send(b"\r")
        self.assertEqual(session.finish(), (0, f"{low} {high}\n", ""))
        self.assert_restored(session)

    def test_p_steps_through_the_clip_presets_and_a_goes_back(self):
        presets = []
        for clip in ("1", "2", "5", "0.5"):
            proc = subprocess.run(EMULATOR + [RAWHIST, "--print-bounds", "--clip", clip, SAMPLE,
                                              "256"], capture_output=True, timeout=DEADLINE,
                                  check=True)
            presets.append(proc.stdout.decode().split())
        session = self.session([SAMPLE, "256"])
        session.read_until(b"low 108  high 130")
        for low, high in presets:
            session.show(b"p", f"low {low}  high {high}  clipped")
        session.show(b"pp", f"low {presets[1][0]}  high {presets[1][1]}  clipped")
        session.show(b"a", "low 108  high 130  clipped")
        session.show(b"p", f"low {presets[0][0]}  high {presets[0][1]}  clipped")
        session.send(b"\r")
        self.assertEqual(session.finish(), (0, f"{presets[0][0]} {presets[0][1]}\n", ""))
        self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "wine's console breaks escapes at its width")
    def test_c_b_and_l_change_the_screen_and_change_it_back(self):
        blue, red = "\x1b[38;2;0;95;255m", "\x1b[48;2;255;0;0m"
        rows = [
            # key, what the changed screen shows (as a test of its lines)
            (b"c", "heavy clipping painted blue and red on the grey picture",
             lambda lines: blue in "".join(lines) and red in "".join(lines)),
            (b"b", "the picture as the file holds it: the sample's dim greys",
             lambda lines: "picture: as in the file" in lines[-1]
             and "\x1b[38;2;254;254;254m" not in "".join(lines)),
            (b"l", "other bars", lambda lines: True),
        ]
        env = dict(os.environ, COLORTERM="truecolor")
        env.pop("NO_COLOR", None)
        for key, name, shows in rows:
            with self.subTest(name):
                session = self.session(["--stretch", "118", "122", SAMPLE, "256"], env=env)
                first = session.frame("low 118  high 122")
                changed = session.show(key, "low 118  high 122")
                self.assertNotEqual(changed, first)
                self.assertTrue(shows(changed), changed)
                self.assertNotIn(blue, "".join(first))
                self.assertIn("picture: stretched", first[-1])
                again = session.show(key, "low 118  high 122")
                self.assertEqual(again, first)
                session.send(b"\r")
                self.assertEqual(session.finish(), (0, "118 122\n", ""))
                self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "wine's console breaks escapes at its width")
    def test_help_lists_the_keys_and_any_key_closes_it(self):
        session = self.session([SAMPLE, "256"], env=dict(os.environ, NO_COLOR="1"))
        first = session.frame("low 108  high 130")
        self.assertIn("? help", first[-1])
        shown = "\n".join(session.show(b"?", "low 108  high 130"))
        for key in ("Left, Right", "Down, Up", "PgDn, PgUp", "mouse", "drag", "| a ", "| p ",
                    "| s ", "| c ", "| b ", "| l ", "Enter", "q, Esc, Ctrl-C", "Ctrl-Z"):
            self.assertIn(key, shown)
        # q closes the help and leaves nothing; the view goes on. So do
        # Enter, a key that means nothing else and Home.
        self.assertEqual(session.show(b"q", "low 108  high 130"), first)
        for key in (b"\r", b"x", b" ", b"\x1b[H"):
            session.show(b"?", "low 108  high 130")
            self.assertEqual(session.show(key, "low 108  high 130"), first, key)
        session.send(b"\r")
        self.assertEqual(session.finish(), (0, "108 130\n", ""))
        self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "under wine standard error is the console")
    def test_an_error_after_the_view_leaves_the_terminal_restored(self):
        with open("/dev/full", "wb") as full:
            session = self.session([SAMPLE, "256"], stdout=full)
            session.read_until(b"low 108  high 130")
            session.send(b"\r")
            status, out, err = session.finish()
        self.assertEqual((status, err), (1, "rawhist: standard output: No space left on device\n"))
        self.assert_restored(session)

    @unittest.skipUnless(POSIX_HOST, "needs a POSIX terminal")
    def test_a_closed_standard_stream_is_not_taken_for_the_terminal(self):
        # Opened where standard output was, the terminal would get the bounds
        # meant for it, with status 0; where standard input was, the image
        # would be read from the keyboard.
        session = self.session([SAMPLE, "256"], closed=(1,))
        session.read_until(b"low 108  high 130")
        session.send(b"\r")
        status, _, err = session.finish()
        self.assertEqual((status, err), (1, "rawhist: standard output: Bad file descriptor\n"))
        self.assert_restored(session)
        session = self.session(["/dev/stdin", "8"], closed=(0,))
        status, out, err = session.finish()
        self.assertEqual((status, out), (1, ""))
        self.assertTrue(err.startswith("rawhist: cannot open input file '/dev/stdin'"), err)

    @unittest.skipIf(UNDER_WINE, "under wine standard error is the console")
    def test_refuses_on_a_dumb_terminal(self):
        session = self.session([SAMPLE, "256"], env=dict(os.environ, TERM="dumb"))
        self.assertEqual(session.finish(), (2, "", "rawhist: --tune: a dumb terminal (TERM=dumb) "
                                                   "cannot show the view\n"))
        self.assertEqual(session.screen, b"")

    def test_refuses_without_a_terminal(self):
        proc = subprocess.run(EMULATOR + [RAWHIST, "--tune", SAMPLE, "256"], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=DEADLINE, start_new_session=True)
        self.assertEqual(proc.returncode, 2)
        self.assertEqual(proc.stdout, b"")
        wanted = (b"rawhist: --tune: needs a console to draw on and read keys from\r\n"
                  if UNDER_WINE else
                  b"rawhist: --tune: needs a terminal to draw on and read keys from (/dev/tty: ")
        self.assertTrue(proc.stderr.startswith(wanted), proc.stderr)


@unittest.skipUnless(POSIX_HOST, "needs a POSIX terminal")
class PreviewSizeTest(unittest.TestCase):
    def test_the_preview_fits_a_terminal_however_small(self):
        rows = [
            # terminal rows and columns, the picture's rows and columns (the
            # 256 x 256 sample, two pixel rows to a character)
            (1, 80, 1, 2),
            (2, 80, 1, 2),
            (6, 80, 4, 8),
            (24, 5, 3, 5),
        ]
        for terminal_rows, terminal_columns, picture_rows, picture_columns in rows:
            with self.subTest(rows=terminal_rows, columns=terminal_columns):
                master, slave = pty_terminal.open_terminal(terminal_rows, terminal_columns)
                try:
                    proc = subprocess.Popen(EMULATOR + [RAWHIST, "--preview=ascii", "--no-report",
                                                        SAMPLE, "256"],
                                            stdin=subprocess.DEVNULL, stdout=slave,
                                            stderr=subprocess.PIPE)
                finally:
                    os.close(slave)
                try:
                    text = b""
                    deadline = time.monotonic() + DEADLINE
                    while True:
                        self.assertLess(time.monotonic(), deadline, text)
                        if select.select([master], [], [], 0.5)[0]:
                            try:
                                data = os.read(master, 65536)
                            except OSError:  # EIO: the tool has ended
                                data = b""
                            if not data:
                                break
                            text += data
                        elif proc.poll() is not None:
                            break
                    self.assertEqual(proc.wait(timeout=DEADLINE), 0)
                    self.assertEqual(proc.stderr.read(), b"")
                finally:
                    os.close(master)
                    proc.kill()  # nothing once it has ended
                    proc.wait()
                    proc.stderr.close()
                lines = text.decode().split("\r\n")
                self.assertEqual(lines[-1], "")
                self.assertEqual([len(line) for line in lines[:-1]],
                                 [picture_columns] * picture_rows)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    RAWHIST = os.path.abspath(sys.argv.pop(1))
    SAMPLE = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 1 and not sys.argv[1].startswith("-"):
        RAWSTRETCH = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
