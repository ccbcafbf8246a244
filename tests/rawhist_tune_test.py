#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End-to-end tests of rawhist --tune in a pseudo-terminal: keys typed at
the view, the bounds it prints, the terminal put back as it was on every
way out, a change of size, and the refusal without a terminal. Every read
from the terminal has a deadline.

Usage: rawhist_tune_test.py PATH_TO_RAWHIST SAMPLE_RAW [unittest options]
RAWSTRETCH_EMULATOR: as for end_to_end_test.py. Under wine the view is drawn
on the console that wine makes of the pseudo-terminal, and the tests that
need what only a POSIX terminal has are skipped.
"""
import fcntl
import os
import pty
import select
import shlex
import signal
import struct
import subprocess
import sys
import termios
import time
import unittest

RAWHIST = SAMPLE = None
EMULATOR = shlex.split(os.environ.get("RAWSTRETCH_EMULATOR", ""))
UNDER_WINE = any("wine" in w for w in EMULATOR)
POSIX_HOST = os.name == "posix" and not UNDER_WINE
# Generous, for slow emulators; a run that keeps to the deadline takes far less.
DEADLINE = 60

ENTER_SCREEN = b"\x1b[?1049h\x1b[?25l"
LEAVE_SCREEN = b"\x1b[0m\x1b[?25h\x1b[?1049l"


def set_size(fd, rows, columns):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


class Session:
    """rawhist --tune with a pseudo-terminal as its controlling terminal,
    standard output and error to pipes."""

    def __init__(self, args, rows=24, columns=80, env=None, stdout=subprocess.PIPE):
        self.master, self.slave = pty.openpty()
        set_size(self.slave, rows, columns)
        self.before = termios.tcgetattr(self.slave)
        self.screen = b""

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        # wine draws its console on the terminal only if standard output or
        # error is one; standard output is for the bounds.
        self.proc = subprocess.Popen(EMULATOR + [RAWHIST, "--tune", *args], stdin=self.slave,
                                     stdout=stdout,
                                     stderr=self.slave if UNDER_WINE else subprocess.PIPE,
                                     env=env, preexec_fn=controlling_terminal)

    def read_until(self, wanted, after=0):
        """Reads the terminal until `wanted` shows after offset `after`."""
        deadline = time.monotonic() + DEADLINE
        while wanted not in self.screen[after:]:
            left = deadline - time.monotonic()
            if left <= 0 or self.proc.poll() is not None and not self._read(0):
                raise AssertionError(f"{wanted!r} never shown; the terminal got:\n{self.screen!r}")
            self._read(min(left, 0.5))

    def _read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return False
        self.screen += os.read(self.master, 65536)
        return True

    def send(self, keys):
        os.write(self.master, keys)

    def finish(self):
        """Waits for the end, reading the terminal; returns the status and
        the standard output and error."""
        deadline = time.monotonic() + DEADLINE
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                self.proc.kill()
                self.proc.wait()
                raise AssertionError(f"no end in {DEADLINE} s; the terminal got:\n{self.screen!r}")
            self._read(0.1)
        while self._read(0):
            pass
        out, err = self.proc.communicate(timeout=DEADLINE)
        out = out or b""
        err = err or b""
        if UNDER_WINE:
            out = out.replace(b"\r\n", b"\n")  # Windows text mode
        self.after = termios.tcgetattr(self.slave)
        os.close(self.master)
        os.close(self.slave)
        return self.proc.returncode, out.decode(), err.decode()

    def last_frame(self):
        """The last screen drawn, as plain lines."""
        frame = self.screen.rsplit(b"\x1b[H", 1)[1].split(LEAVE_SCREEN)[0].decode()
        for code in ("\x1b[K", "\x1b[J", "\r"):
            frame = frame.replace(code, "")
        return frame


@unittest.skipUnless(os.name == "posix", "needs pseudo-terminals")
class TuneTest(unittest.TestCase):
    def assert_restored(self, session):
        self.assertEqual(session.after, session.before, "terminal modes not put back")
        if UNDER_WINE:
            # wine's console passes the escapes on, breaking lines at its
            # width even inside them, and adds its own cursor escapes.
            shown = session.screen.replace(b"\r\r\n", b"")
            self.assertIn(ENTER_SCREEN, shown)
            self.assertGreater(shown.rfind(LEAVE_SCREEN), shown.rfind(b"\x1b[H"), shown[-80:])
            return
        self.assertEqual(session.screen.count(ENTER_SCREEN), 1)
        self.assertTrue(session.screen.endswith(LEAVE_SCREEN), session.screen[-80:])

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
                session = Session([SAMPLE, "256"])
                session.read_until(b"low 108  high 130")
                session.send(keys)
                status, out, err = session.finish()
                self.assertEqual((status, out, err), (0, printed, ""))
                self.assert_restored(session)

    def test_leaving_prints_nothing_and_exits_1(self):
        for keys in (b"\x1b", b"q", b"\x03", b"\x1b[C\x1b"):
            with self.subTest(keys=keys):
                session = Session([SAMPLE, "256"])
                session.read_until(b"low 108  high 130")
                session.send(keys)
                self.assertEqual(session.finish(), (1, "", ""))
                self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "Windows has no SIGTERM")
    def test_sigterm_restores_the_terminal_and_ends_by_the_signal(self):
        session = Session([SAMPLE, "256"])
        session.read_until(b"low 108  high 130")
        session.proc.send_signal(signal.SIGTERM)
        status, out, _ = session.finish()
        self.assertEqual((status, out), (-signal.SIGTERM, ""))
        self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "wine's console keeps its size when the terminal's changes")
    def test_starts_at_the_given_bounds_and_redraws_at_a_new_size(self):
        env = dict(os.environ, NO_COLOR="1")
        session = Session(["--stretch", "100", "140", SAMPLE, "256"], rows=24, columns=80, env=env)
        session.read_until(b"low 100  high 140")
        # 256 x 256 pixels in 22 rows: 44 x 44 picture pixels, 44 characters wide.
        self.assertEqual(len(session.last_frame().split("\n")[0]), 44)
        mark = len(session.screen)
        set_size(session.slave, 12, 60)
        session.read_until(b"\x1b[H", after=mark)
        session.read_until(b"low 100  high 140", after=mark)
        # 10 rows: the picture pixels merged 3 x 3, 15 characters wide.
        lines = session.last_frame().split("\n")
        self.assertEqual([len(line) for line in lines[:8]], [15] * 8)
        self.assertEqual(len(lines), 12)
        session.send(b"\r")
        self.assertEqual(session.finish(), (0, "100 140\n", ""))

    @unittest.skipIf(UNDER_WINE, "under wine standard error is the console")
    def test_an_error_after_the_view_leaves_the_terminal_restored(self):
        with open("/dev/full", "wb") as full:
            session = Session([SAMPLE, "256"], stdout=full)
            session.read_until(b"low 108  high 130")
            session.send(b"\r")
            status, out, err = session.finish()
        self.assertEqual((status, err), (1, "rawhist: standard output: No space left on device\n"))
        self.assert_restored(session)

    @unittest.skipIf(UNDER_WINE, "under wine standard error is the console")
    def test_refuses_on_a_dumb_terminal(self):
        session = Session([SAMPLE, "256"], env=dict(os.environ, TERM="dumb"))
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


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    RAWHIST = os.path.abspath(sys.argv.pop(1))
    SAMPLE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
