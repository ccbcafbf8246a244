#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""rawhist --preview and --tune asking a terminal that this test plays on a
pseudo-terminal: one that answers nothing, half a reply, a byte at a time
for ever, or after the deadline; keys typed after the answer, and a reply
cut off followed by a key; and a way out (a stop signal, Ctrl-C, q, Enter)
taken before the terminal has answered, after which the replies still owed
must be read, so that what the next program finds in the terminal's input
is exactly what was typed after them. Every read has a deadline.

Usage: rawhist_replies_test.py PATH_TO_RAWHIST SAMPLE_RAW [unittest options]
"""
import os
import select
import signal
import subprocess
import sys
import termios
import threading
import time
import unittest

from harness import pty_terminal

RAWHIST = SAMPLE = None
# Generous, for a busy machine; a run that keeps to its one-second deadline
# takes far less.
DEADLINE = 30
# Longer than the tools wait for the rest of a sequence after its start.
STALL = 0.5

# What xterm 379 (as a VT420, no sixel) answers to the queries: half blocks.
XTERM_REPLIES = b"\x1b[?1;3S\x1b[?2;3S\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"
DA1_QUERY = b"\x1b[c"  # the last of the queries
LEAVE_SCREEN = b"\x1b[?1049l"


class Terminal:
    """rawhist with a pseudo-terminal as its controlling terminal (standard
    input, and standard output unless `pipe_out`), played by this test."""

    def __init__(self, args, pipe_out=False):
        self.master, self.slave = pty_terminal.open_terminal(24, 80)
        self.screen = b""
        env = {k: v for k, v in os.environ.items() if k not in ("TMUX", "STY", "TERM_PROGRAM")}
        env["TERM"] = "xterm-256color"
        self.proc = subprocess.Popen([RAWHIST, *args], stdin=self.slave,
                                     stdout=subprocess.PIPE if pipe_out else self.slave,
                                     stderr=subprocess.PIPE, env=env,
                                     preexec_fn=pty_terminal.controlling_terminal())
        self.sending = None

    def _read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if ready:
            try:
                self.screen += os.read(self.master, 65536)
            except OSError:  # EIO: nothing has the terminal open any more
                pass

    def read_until(self, wanted, after=0):
        """Reads what rawhist writes until `wanted` comes after offset `after`."""
        deadline = time.monotonic() + DEADLINE
        while wanted not in self.screen[after:]:
            if time.monotonic() > deadline or self.proc.poll() is not None:
                raise AssertionError(f"{wanted!r} never came; the terminal got, last:\n"
                                     f"{self.screen[-500:]!r}")
            self._read(0.2)

    def pause(self, seconds):
        """Reads what rawhist writes for `seconds`, so that it never waits
        on a full terminal meanwhile."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self._read(max(0, end - time.monotonic()))

    def type(self, data):
        os.write(self.master, data)

    def trickle(self, data, interval):
        """Types `data` a byte at a time, one each `interval`, until the end."""
        def run():
            for byte in data:
                if self.proc.poll() is not None:
                    return
                try:
                    os.write(self.master, bytes([byte]))
                except OSError:
                    return
                time.sleep(interval)
        self.sending = threading.Thread(target=run, daemon=True)
        self.sending.start()

    def finish(self):
        """Waits for the end; returns the status and what is left in the
        terminal's input for the next program."""
        deadline = time.monotonic() + DEADLINE
        while self.proc.poll() is None:
            if time.monotonic() > deadline:
                self.proc.kill()
                self.proc.communicate(timeout=DEADLINE)
                self.close()
                raise AssertionError(f"no end in {DEADLINE} s; the terminal got, last:\n"
                                     f"{self.screen[-500:]!r}")
            self._read(0.05)
        if self.sending:
            self.sending.join(DEADLINE)
        self._read(0)
        self.proc.communicate(timeout=DEADLINE)
        modes = termios.tcgetattr(self.slave)
        modes[3] &= ~(termios.ICANON | termios.ECHO)
        modes[6][termios.VMIN] = 0
        modes[6][termios.VTIME] = 0
        termios.tcsetattr(self.slave, termios.TCSANOW, modes)
        left = b""
        while select.select([self.slave], [], [], 0)[0]:
            chunk = os.read(self.slave, 4096)
            if not chunk:
                break
            left += chunk
        self.close()
        return self.proc.returncode, left

    def close(self):
        for fd in (self.master, self.slave):
            os.close(fd)


def preview():
    return Terminal(["--preview", "--no-report", SAMPLE, "256"])


def tune():
    return Terminal(["--tune", SAMPLE, "256"], pipe_out=True)


class QueryTest(unittest.TestCase):
    def test_the_preview_ends_at_its_deadline_whatever_the_terminal_sends(self):
        endless = b"\x1b[?" + b"1" * 2000
        rows = (("nothing", b"", None),
                ("half a reply", b"\x1b[?62;", None),
                ("a byte at a time, for ever", None, endless),
                ("a reply cut off, a byte at a time", None, b"\x1b[?62;" + b";" * 2000))
        for what, at_once, trickled in rows:
            with self.subTest(what):
                terminal = preview()
                terminal.read_until(DA1_QUERY)
                asked = time.monotonic()
                if at_once:
                    terminal.type(at_once)
                if trickled:
                    terminal.trickle(trickled, 0.02)
                status, _ = terminal.finish()
                waited = time.monotonic() - asked
                self.assertEqual(status, 0)
                # A second, with room for a busy machine; the trickle lasts 40 s.
                self.assertLess(waited, 10, f"ended {waited:.1f} s after the queries")

    def test_keys_typed_after_the_answer_stay_for_the_next_program(self):
        terminal = preview()
        terminal.read_until(DA1_QUERY)
        terminal.type(XTERM_REPLIES + b"xyz")
        status, left = terminal.finish()
        self.assertEqual(status, 0)
        self.assertEqual(left, b"xyz")

    def test_a_stop_before_the_answer_leaves_no_reply_for_the_next_program(self):
        rows = [(name, lambda t, n=getattr(signal, name): os.kill(t.proc.pid, n),
                 -getattr(signal, name))
                for name in ("SIGTERM", "SIGHUP", "SIGQUIT", "SIGUSR1")]
        # Ctrl-C: SIGINT from the terminal, which drops what it has not yet
        # given out; what follows it stays.
        rows.append(("Ctrl-C", lambda t: t.type(b"\x03"), -signal.SIGINT))
        for what, stop, status in rows:
            with self.subTest(what):
                terminal = preview()
                terminal.read_until(DA1_QUERY)
                asked = len(terminal.screen)
                stop(terminal)
                # The stop's handler ends an escape string cut short (ST)
                # first; the replies come after it.
                terminal.read_until(b"\x1b\\", after=asked)
                terminal.type(XTERM_REPLIES + b"ls\n")
                got, left = terminal.finish()
                self.assertEqual(got, status)
                self.assertEqual(left, b"ls\n")


class TuneTest(unittest.TestCase):
    def test_a_reply_cut_off_does_not_take_the_next_key(self):
        for cut in (b"\x1b[?62;", b"\x1b[6;17", b"\x1b_Gi=31;O", b"\x1bP>|XTer"):
            for stall in (True, False):
                if not stall and not cut.startswith(b"\x1b[?"):
                    continue  # told from a key's sequence only by the stall
                with self.subTest(cut=cut, stall=stall):
                    terminal = tune()
                    terminal.read_until(b"? help")  # the first screen, after the queries
                    terminal.type(cut)
                    if stall:
                        terminal.pause(STALL)
                    terminal.type(b"q")
                    status, _ = terminal.finish()
                    self.assertEqual(status, 1)

    def test_a_way_out_before_the_answer_leaves_no_reply_for_the_next_program(self):
        rows = [(key, lambda t, k=key: t.type(k), status)
                for key, status in ((b"q", 1), (b"\r", 0), (b"\x03", 1))]
        rows += [(name, lambda t, n=getattr(signal, name): os.kill(t.proc.pid, n),
                  -getattr(signal, name))
                 for name in ("SIGTERM", "SIGHUP", "SIGQUIT", "SIGUSR1")]
        for what, leave, status in rows:
            with self.subTest(what):
                terminal = tune()
                terminal.read_until(DA1_QUERY)
                leave(terminal)
                # The view is left first; the replies come after it.
                terminal.read_until(LEAVE_SCREEN)
                terminal.type(XTERM_REPLIES + b"ls\n")
                got, left = terminal.finish()
                self.assertEqual(got, status)
                self.assertEqual(left, b"ls\n")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    RAWHIST, SAMPLE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
