#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Windows builds, end to end: answers typed at a real console, Ctrl+C at
a prompt and during the pass, the key and mouse records of rawhist --tune,
paths longer than the old 260-character limit, cmd's redirections, and the
causes Windows gives for a file that cannot be used.

Usage: windows_console_test.py RAWSTRETCH_EXE RAWHIST_EXE CONSOLE_CONTROL_EXE
       [unittest options]
RAWSTRETCH_EMULATOR is the command put before the executables (the wine
launcher). Under wine a pseudo-terminal gives the program a real console,
whose typed text it reads with ReadConsoleW, as a person at Windows' console
would type it, and the terminal's Ctrl+C (SIGINT) reaches the program as
the console's Ctrl+C event; where Python has no pseudo-terminals (Windows
itself) those tests are skipped.
"""

import array
import os
import re
import select
import shlex
import signal
import subprocess
import sys
import time
import unittest
from unittest import mock

from harness.stretch import stretched
from scratch_folder import ScratchFolderTestCase

RAWSTRETCH = RAWHIST = CONSOLE_CONTROL = None
EMULATOR = shlex.split(os.environ.get("RAWSTRETCH_EMULATOR", ""))
UNDER_WINE = any("wine" in word for word in EMULATOR)
try:
    import fcntl
    import pty
    import termios
    import tty

    from harness import pty_terminal
    HAVE_PTY = True
except ImportError:
    HAVE_PTY = False

# A console program that Ctrl+C ended exits with STATUS_CONTROL_C_EXIT,
# 0xC000013A, of which wine gives the host process the low byte.
CTRL_C_HOST_STATUS = 0xC000013A & 0xFF
PROMPTS = [" Input file name: ", " Input file line length, pixels: ", " Output file name: ",
           " Enter the low and high histogram values: "]
# wine's console draws its screen on the terminal with these escapes: the
# cursor hidden and shown, a line cleared, the cursor moved right over
# blanks.
ESCAPE = re.compile(r"\x1b\[(\??)(\d*)([a-zA-Z])")


def screen_text(raw):
    """The text that the terminal shows for the bytes `raw`, as lines."""
    def replace(m):
        private, count, code = m.groups()
        return " " * int(count or 1) if not private and code == "C" else ""
    text = ESCAPE.sub(replace, raw.decode("utf-8", "replace"))
    return text.replace("\r\r\n", "\n").replace("\r\n", "\n")


def pattern(size):
    return bytes((i * 131 + (i >> 8)) & 0xFF for i in range(size))


def windows_path(path):
    """The absolute `path` as a Windows program takes it: under wine the
    whole file system is drive Z: in every prefix."""
    return "Z:" + path.replace("/", "\\") if UNDER_WINE else path


@unittest.skipUnless(HAVE_PTY, "needs pseudo-terminals")
class ConsoleTestCase(ScratchFolderTestCase):
    """A program run at a console: a pseudo-terminal under wine."""

    def start(self, command=None, signals=False, stdout=None):
        """Starts `command` (rawstretch by default) at a console of its own,
        with its standard output there too unless `stdout` is given.
        The terminal is raw, as a console sets it: what is typed goes to the
        program as typed, whenever it arrives (Ctrl+Z too). With `signals` it
        is also the program's controlling terminal and keeps its signal keys
        (as wine's console leaves them), so that Ctrl+C raises SIGINT."""
        master, slave = pty.openpty()
        tty.setraw(slave)
        if signals:
            modes = termios.tcgetattr(slave)
            modes[3] |= termios.ISIG
            termios.tcsetattr(slave, termios.TCSANOW, modes)
        # A wide screen, so that wine's console wraps none of the lines.
        pty_terminal.set_size(slave, 50, 250)
        self.proc = subprocess.Popen(EMULATOR + (command or [RAWSTRETCH]), stdin=slave,
                                     stdout=slave if stdout is None else stdout,
                                     stderr=slave, cwd=self.dir,
                                     start_new_session=not signals,
                                     preexec_fn=pty_terminal.controlling_terminal() if signals else None)
        os.close(slave)
        self.master = master
        self.seen = b""
        self.addCleanup(self.stop, self.proc, master)

    @staticmethod
    def stop(proc, master):
        if proc.poll() is None:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.wait()
        os.close(master)

    def read_some(self, deadline):
        """Adds what the terminal has received to self.seen; False once the
        program has closed the terminal."""
        ready, _, _ = select.select([self.master], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            return True
        try:
            data = os.read(self.master, 65536)
        except OSError:  # EIO: every writer of the terminal has closed it
            return False
        self.seen += data
        return bool(data)

    def wait_for(self, text, seconds=60):
        deadline = time.monotonic() + seconds
        while text not in screen_text(self.seen):
            self.assertLess(time.monotonic(), deadline,
                            f"never showed {text!r}; the screen: {screen_text(self.seen)!r}")
            self.assertTrue(self.read_some(deadline),
                            f"ended before showing {text!r}: {screen_text(self.seen)!r}")

    def type(self, text):
        # Enter is a carriage return, as a terminal sends it.
        os.write(self.master, text.encode() + b"\r")

    def finish(self, seconds=60):
        """The exit status, once the program has ended, and the whole screen."""
        deadline = time.monotonic() + seconds
        while self.read_some(deadline):
            self.assertLess(time.monotonic(), deadline, "the program did not end")
        return self.proc.wait(timeout=max(1.0, deadline - time.monotonic())), screen_text(self.seen)


class TypedConsoleTest(ConsoleTestCase):
    """rawstretch at a console: each answer typed after its prompt shows."""

    def test_typed_answers_with_names_in_any_language(self):
        data = pattern(256 * 3 + 5)
        self.write("画像-日本.raw", data)
        self.start()
        answers = ["画像-日本.raw", "256", "scan-😀.raw", "50 100"]
        for prompt, answer in zip(PROMPTS, answers):
            self.wait_for(prompt)
            self.type(answer)
        status, screen = self.finish()
        self.assertEqual(status, 0, screen)
        self.assertEqual(self.read("scan-😀.raw"), stretched(data, 256, 50, 100))
        lines = screen.splitlines()
        # wine's console shows every character beyond U+FFFF, such as the
        # emoji, as two replacement characters, whole or not; the file's name
        # above shows that the program got it right.
        self.assertRegex(lines[2], r"^ Output file name: scan-.{1,2}\.raw$")
        lines[2] = PROMPTS[2] + answers[2]
        self.assertEqual(lines, [p + a for p, a in zip(PROMPTS, answers)] + ["0"])

    def test_surrogate_pair_cut_between_two_console_reads(self):
        # The program reads the console 1,024 UTF-16 units at a time: after
        # 1,020 blanks and "in-", the emoji's first half ends the first read
        # and its second half starts the next.
        data = pattern(64 * 2)
        self.write("in-😀.raw", data)
        self.start()
        self.wait_for(PROMPTS[0])
        self.type(" " * 1020 + "in-😀.raw 64 out-日本.raw 0 255")
        status, screen = self.finish()
        self.assertEqual(status, 0, screen)
        self.assertEqual(self.read("out-日本.raw"), stretched(data, 64, 0, 255))

    def test_the_console_as_the_output_is_refused(self):
        # The image's bytes would act on the console, as on a terminal, by
        # every name that opens it.
        self.write("in.raw", b"abcdefgh")
        for name in ("CON", "con", "CONOUT$", "\\\\.\\CON", "con.txt", "CONIN$"):
            with self.subTest(name=name):
                self.start()
                self.wait_for(PROMPTS[0])
                self.type(f"in.raw 4 {name} 0 255")
                status, screen = self.finish()
                self.assertEqual(status, 2, screen)
                # Refused at once, before the bounds are asked for.
                self.assertEqual(screen.splitlines()[-1],
                                 PROMPTS[1] + PROMPTS[2] + f"rawstretch: output file '{name}': "
                                 "is a console; refusing to write the image to it")
                self.assertNotIn("abcdefgh", screen)
                self.assertEqual(os.listdir(self.dir), ["in.raw"])

    def test_typed_names_with_spaces_in_double_quotes(self):
        # As Explorer's "Copy as path" gives them; a quote left open is
        # refused at the end of its line, not waited for.
        data = pattern(256 * 3)
        os.mkdir(self.path("my scans"))
        self.write("my scans/画像 1.raw", data)
        self.start()
        answers = ['"my scans\\画像 1.raw"', "256", '"my scans\\out 1.raw"', "50 100"]
        for prompt, answer in zip(PROMPTS, answers):
            self.wait_for(prompt)
            self.type(answer)
        status, screen = self.finish()
        self.assertEqual(status, 0, screen)
        self.assertEqual(self.read("my scans/out 1.raw"), stretched(data, 256, 50, 100))
        self.start()
        self.wait_for(PROMPTS[0])
        self.type('"my scans\\画像 1.raw')
        status, screen = self.finish()
        self.assertEqual(status, 2, screen)
        self.assertEqual(screen.splitlines()[-1], "rawstretch: input file name: "
                         "'\"my scans\\画像 1.raw' has no closing double quote on its line")

    def test_ctrl_z_ends_the_answers(self):
        self.write("in.raw", pattern(64))
        self.start()
        self.wait_for(PROMPTS[0])
        self.type("in.raw")
        self.wait_for(PROMPTS[1])
        self.type("\x1a")
        status, screen = self.finish()
        self.assertEqual(status, 2, screen)
        self.assertIn("rawstretch: line length: no answer (standard input ended)\n", screen)


class CtrlCTest(ConsoleTestCase):
    """Ctrl+C stops rawstretch at once, wherever it waits, and leaves the
    output as a stop signal leaves it on Linux."""

    def answer_all_but_the_bounds(self, output):
        for prompt, answer in zip(PROMPTS, ["in.raw", "4", output]):
            self.wait_for(prompt)
            self.type(answer)
        self.wait_for(PROMPTS[3])

    def test_ctrl_c_at_the_bounds_prompt_leaves_the_output_as_it_was(self):
        rows = [
            # output, its contents before (None: no such file), keys at the prompt
            ("new.raw", None, b"\x03"),
            ("old.raw", b"precious contents", b"\x03"),
            # Presses after the first change nothing.
            ("new.raw", None, b"\x03\x03\x03"),
            ("old.raw", b"precious contents", b"1 2\x03\x03\x03"),
        ]
        self.write("in.raw", pattern(40))
        for output, before, keys in rows:
            with self.subTest(output=output, keys=keys):
                for name in ("new.raw", "old.raw"):
                    if os.path.exists(self.path(name)):
                        os.remove(self.path(name))
                if before is not None:
                    self.write(output, before)
                self.start(signals=True)
                self.answer_all_but_the_bounds(output)
                os.write(self.master, keys)
                status, screen = self.finish()
                self.assertEqual(status, CTRL_C_HOST_STATUS, screen)
                self.assertNotIn("rawstretch:", screen)
                if before is None:
                    self.assertFalse(os.path.exists(self.path(output)), "the new output was left")
                else:
                    self.assertEqual(self.read(output), before)

    def test_ctrl_c_during_the_pass_keeps_the_lines_written(self):
        # The pass is held at a progress line: the prompts and the progress
        # go to a pipe left with room for the first progress line ("0") and
        # no more. Lines of 4,096 bytes come 64 to a piece (the reader's
        # 256 KiB block), and a piece's progress is written before the
        # piece: the first 64 lines are written, then the run waits.
        line_length, lines_written = 4096, 64
        data = pattern(line_length * 200)
        self.write("in.raw", data)
        self.write("out.raw", b"old contents")
        pipe_out, pipe_in = os.pipe()
        self.addCleanup(os.close, pipe_out)
        self.addCleanup(os.close, pipe_in)
        self.start(signals=True, stdout=pipe_in)
        self.type(f"in.raw {line_length} out.raw")
        prompts = b""
        deadline = time.monotonic() + 60
        while "".join(PROMPTS).encode() not in prompts:
            self.assertLess(time.monotonic(), deadline, f"the prompts never came: {prompts!r}")
            self.read_some(time.monotonic() + 0.01)
            if select.select([pipe_out], [], [], 0)[0]:
                prompts += os.read(pipe_out, 4096)
        capacity = fcntl.fcntl(pipe_in, fcntl.F_GETPIPE_SZ)
        first_progress = b"0\r\n"  # the C runtime's text mode ends lines with CR LF
        os.set_blocking(pipe_in, False)
        self.assertEqual(os.write(pipe_in, b"." * (capacity - len(first_progress))),
                         capacity - len(first_progress))
        self.type("0 255")
        waiting = array.array("i", [0])
        while waiting[0] < capacity or os.path.getsize(self.path("out.raw")) < \
                lines_written * line_length:
            self.assertLess(time.monotonic(), deadline, "the first lines were never written")
            self.read_some(time.monotonic() + 0.01)
            fcntl.ioctl(pipe_out, termios.FIONREAD, waiting)
        os.write(self.master, b"\x03")
        status, screen = self.finish()
        self.assertEqual(status, CTRL_C_HOST_STATUS, screen)
        self.assertEqual(self.read("out.raw"),
                         stretched(data[:lines_written * line_length], line_length, 0, 255))

    def test_ctrl_c_ends_a_write_that_waits(self):
        # A pipe nobody reads: the write waits, with the pipe full, until
        # Ctrl+C ends the run.
        self.write("in.raw", pattern(1000 * 1000))
        os.mkfifo(self.path("pipe"))
        stalled = os.open(self.path("pipe"), os.O_RDWR)
        self.addCleanup(os.close, stalled)
        capacity = fcntl.fcntl(stalled, fcntl.F_GETPIPE_SZ)
        self.start(signals=True)
        self.wait_for(PROMPTS[0])
        self.type("in.raw 1000 pipe 0 255")
        deadline = time.monotonic() + 60
        waiting = array.array("i", [0])
        while waiting[0] < capacity:
            self.assertLess(time.monotonic(), deadline, "the pipe never filled")
            self.read_some(time.monotonic() + 0.01)
            fcntl.ioctl(stalled, termios.FIONREAD, waiting)
        os.write(self.master, b"\x03")
        status, screen = self.finish()
        self.assertEqual(status, CTRL_C_HOST_STATUS, screen)


class TuneConsoleTest(ConsoleTestCase):
    """rawhist --tune at a console, given what a terminal cannot give it
    (console_control): key records as a keyboard makes them, one of which
    may stand for several presses of a held key; mouse records; a window
    resized on a buffer that keeps its size."""

    def run_tune(self, before, beside=(), image=None, after=()):
        """rawhist --tune on a 64 x 64 image (`image`, or a pattern) from 100
        140, in one console with console_control, whose steps `before` run
        first, `beside` meanwhile and `after` once it has ended (their
        status then the console's)."""
        if os.path.exists(self.path("shown")):
            os.remove(self.path("shown"))  # made for a run before this one
        self.write("in.raw", image or pattern(64 * 64))
        control = windows_path(CONSOLE_CONTROL)
        line = f"{control} {' '.join(before)} & " if before else ""
        if beside:
            line += f"start /b {control} {' '.join(beside)} & "
        line += f"{windows_path(RAWHIST)} --tune --stretch 100 140 in.raw 64"
        if after:
            line += f" & {control} {' '.join(after)}"
        self.start(["cmd", "/c", line], stdout=subprocess.PIPE)
        self.addCleanup(self.proc.stdout.close)

    def run_tune_shown(self, records, image=None):
        """run_tune() with `records` written once the view is shown: any
        written before it is first drawn are dropped."""
        self.run_tune([], beside=["wait:shown", *records], image=image)
        self.wait_for("low 100  high 140")
        self.write("shown", b"")

    def test_a_held_key_moves_the_bound_once_for_each_repeat(self):
        rows = [
            # key records (virtual-key code * repeat count), bounds printed
            (["27", "0D"], "101 140"),  # Right once, Enter
            (["27*3", "0D"], "103 140"),  # Right held for 3
            (["25*2", "26*12", "0D"], "98 152"),  # Left held for 2, Up for 12
        ]
        for records, printed in rows:
            with self.subTest(records=records):
                self.run_tune_shown(records)
                status, screen = self.finish()
                self.assertEqual(status, 0, screen)
                self.assertEqual(self.proc.stdout.read().decode(), printed + "\r\n")

    def test_the_mouse_sets_and_drags_the_nearer_bound(self):
        # Levels 100 and 140 in halves. On the console's 250 x 50 window the
        # histogram shows levels 90 to 151 (95 to 145 with its margin,
        # widened), 4 columns each; under the picture's 32 rows, 15 rows of
        # bars (rows 32 to 46), the marks (47) and the levels (48).
        image = (bytes([100]) * 32 + bytes([140]) * 32) * 64
        left, moved = 0x1, 0x1
        records = [
            f"mouse:{left:x},0,20,47",  # a press at level 95, on the marks: the low bound
            f"mouse:{left:x},{moved:x},24,47",  # dragged to 96
            f"mouse:{left:x},{moved:x},29,3",  # to 97, over the picture
            "mouse:0,0,29,3",  # released
            "mouse:0,1,60,3",  # moved without the button: nothing
            f"mouse:{left:x},0,240,40",  # a press at level 150, on the bars: the high bound
            "mouse:0,0,240,40",
            "mouse:2,0,100,40",  # the right button: nothing
            "mouse:0,0,100,40",
            "0D",
        ]
        self.run_tune_shown(records, image=image)
        status, screen = self.finish()
        self.assertEqual(status, 0, screen)
        self.assertEqual(self.proc.stdout.read().decode(), "97 150\r\n")

    def test_keys_typed_while_windows_terminal_is_asked_are_kept(self):
        # In Windows Terminal (WT_SESSION) the view asks for its graphics,
        # virtual-terminal input on until the answer: the keys come as
        # characters among the replies. wine's console answers nothing, so
        # the keys come before the answer, and Enter leaves with the
        # replies still owed read first.
        environment = mock.patch.dict(os.environ, {"WT_SESSION": "asked"})
        environment.start()
        self.addCleanup(environment.stop)
        self.run_tune_shown(["27", "0D"])
        status, screen = self.finish()
        self.assertEqual(status, 0, screen)
        self.assertIn("[>0q", self.seen.decode(errors="replace"))  # asked
        self.assertEqual(self.proc.stdout.read().decode(), "101 140\r\n")

    def test_keys_typed_before_the_view_is_drawn_are_dropped(self):
        # Enter and Esc waiting in the console's input as the view starts
        # would choose bounds, or leave, before anyone saw it.
        for ahead in (["0D"], ["1B"], ["27*3", "0D"]):
            with self.subTest(ahead=ahead):
                self.run_tune(ahead, beside=["wait:shown", "27", "0D"])
                self.wait_for("low 100  high 140")
                self.write("shown", b"")
                status, screen = self.finish()
                self.assertEqual(status, 0, screen)
                self.assertEqual(self.proc.stdout.read().decode(), "101 140\r\n")

    def test_mouse_input_on_and_quick_edit_off_while_the_view_runs_then_as_they_were(self):
        # Before: Quick Edit and Insert on (set with the extended flags), no
        # mouse input. While the view runs: mouse input on, Quick Edit off,
        # then Enter. After: as before.
        mouse_input, insert, quick_edit = 0x10, 0x20, 0x40
        self.run_tune([f"mode:{0x87 | insert | quick_edit:x}"],
                      beside=["wait:shown", f"mode?{mouse_input | quick_edit:x}={mouse_input:x}",
                              "0D"],
                      after=[f"mode?{mouse_input | insert | quick_edit:x}={insert | quick_edit:x}"])
        self.wait_for("low 100  high 140")
        self.write("shown", b"")
        # A check that fails types no Enter: the view then waits.
        deadline = time.monotonic() + 60
        while self.proc.poll() is None and b"console_control:" not in self.seen:
            self.assertLess(time.monotonic(), deadline, "the view did not end")
            self.read_some(min(deadline, time.monotonic() + 0.1))
        self.assertNotIn("console_control:", screen_text(self.seen))
        status, screen = self.finish()
        self.assertEqual(status, 0, screen)
        self.assertEqual(self.proc.stdout.read().decode(), "100 140\r\n")

    def test_a_window_resized_on_the_same_buffer_redraws_the_view(self):
        # The console reports no change of its buffer's size: the view must
        # see the window's own.
        status_line = b"low 100  high 140"
        self.run_tune([], beside=["wait:shown", "window:30x10"])
        self.wait_for(status_line.decode())
        self.write("shown", b"")
        deadline = time.monotonic() + 60
        while self.seen.count(status_line) < 2:
            self.assertLess(time.monotonic(), deadline, "the view was not drawn again")
            self.read_some(deadline)
        self.type("")
        status, screen = self.finish()
        self.assertEqual(status, 0, screen)
        self.assertEqual(self.proc.stdout.read().decode(), "100 140\r\n")


class CmdTestCase(ScratchFolderTestCase):
    """rawstretch run by cmd, as a Windows user types it."""

    # The command lines hold no double quotes: Python would escape them for
    # wine as \", which cmd does not take.
    def cmd(self, line):
        """Runs cmd /c `line`, `%EXE%` standing for rawstretch."""
        exe = windows_path(os.path.abspath(RAWSTRETCH))
        self.assertNotIn(" ", exe)
        proc = subprocess.run(EMULATOR + ["cmd", "/c", line.replace("%EXE%", exe)],
                              cwd=self.dir, capture_output=True, timeout=120)
        return proc.returncode, proc.stderr.decode("utf-8", "replace").replace("\r\n", "\n")

    def short_folder(self, file):
        """The 8.3 spelling of the folder of `file`, as cmd gives it (wine's
        cmd leaves the last part of a name as it is)."""
        proc = subprocess.run(EMULATOR + ["cmd", "/c", f"for %I in ({file}) do @echo %~sI"],
                              cwd=self.dir, capture_output=True, timeout=120)
        return proc.stdout.decode().strip().split("\\")[-2]


class CmdRedirectionTest(CmdTestCase):
    """A file that cmd redirects a standard stream to, given as the output:
    cmd holds it against other writers, so the output is identified by name
    before it is opened, and refused as that stream (status 2), the file
    left with only what the redirection put in it."""

    def test_the_file_of_a_redirection_is_refused_as_that_stream(self):
        self.write("in.raw", pattern(64))
        os.mkdir(self.path("longfoldername"))
        self.write("longfoldername/f.raw", b"")
        short = self.short_folder("longfoldername\\f.raw")
        self.assertNotEqual(short.lower(), "longfoldername")
        prompts = "".join(PROMPTS[:3])
        stdout = "is the standard output, where the prompts go; refusing to write the image into it"
        stderr = "is the standard error, where messages go; refusing to write the image into it"
        stdin = "is the standard input, which holds the answers; refusing to overwrite it"
        whole = windows_path(os.path.join(self.dir, "f.raw"))
        rows = [
            # the file, the redirections, the output's name, the refusal,
            # what the file then holds ({} the message, where it went there)
            ("f.raw", "< ans.txt > f.raw", "f.raw", stdout, prompts),
            ("f.raw", "< ans.txt 2> f.raw", "f.raw", stderr, "{}"),
            ("f.raw", "< ans.txt >> f.raw", "f.raw", stdout, "old" + prompts),
            ("f.raw", "< ans.txt > f.raw 2>&1", "f.raw", stdout, prompts + "{}"),
            ("f.raw", "< f.raw", "f.raw", stdin, None),
            ("f.raw", "< ans.txt > f.raw", ".\\f.raw", stdout, prompts),
            ("f.raw", "< ans.txt > f.raw", "F.RAW", stdout, prompts),
            ("f.raw", "< ans.txt > f.raw", "\\\\?\\" + whole, stdout, prompts),
            ("f.raw", "< ans.txt > f.raw", "\\\\.\\" + whole, stdout, prompts),
            ("f.raw", "< ans.txt > f.raw", "hard.raw", stdout, prompts),
            ("f.raw", "< ans.txt > f.raw", "link.raw", stdout, prompts),
            ("longfoldername/f.raw", "< ans.txt > longfoldername\\f.raw",
             short + "\\f.raw", stdout, prompts),
        ]
        for target, redirection, output, refusal, holds in rows:
            with self.subTest(redirection=redirection, output=output):
                answers = f"in.raw 4 {output} 0 255\r\n"
                self.write("ans.txt", answers.encode())
                self.write(target, answers.encode() if holds is None else b"old")
                for link in ("hard.raw", "link.raw"):
                    if os.path.lexists(self.path(link)):
                        os.remove(self.path(link))
                os.link(self.path(target), self.path("hard.raw"))
                os.symlink(target, self.path("link.raw"))
                status, err = self.cmd(f"%EXE% {redirection}")
                message = f"rawstretch: output file '{output}': {refusal}\n"
                self.assertEqual(status, 2, err)
                written = self.read(target).decode().replace("\r\n", "\n")
                if holds is None:
                    self.assertEqual(err, message)
                    self.assertEqual(written, answers.replace("\r\n", "\n"))
                elif "{}" in holds:
                    self.assertEqual(err, "")
                    self.assertEqual(written, holds.format(message))
                else:
                    self.assertEqual(err, message)
                    self.assertEqual(written, holds)
                self.assertEqual(self.read("in.raw"), pattern(64))


class CmdPipeTest(CmdTestCase):
    """Answers that cmd's echo pipes, with names in double quotes as a
    batch file gives them."""

    def test_quoted_names_from_cmds_echo(self):
        data = pattern(64 * 3)
        os.mkdir(self.path("my scans"))
        self.write("my scans/scan 1.raw", data)
        # In a batch file, since the command line may hold no double quotes.
        self.write("run.bat", b'@echo "my scans\\scan 1.raw" 64 "my scans\\out 1.raw" 0 255'
                   b"| %1\r\n")
        status, err = self.cmd("run.bat %EXE%")
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(self.read("my scans/out 1.raw"), stretched(data, 64, 0, 255))


class FileMessagesTest(ScratchFolderTestCase):
    """What Windows tells of a file that cannot be used, in words that name
    the cause rather than "Permission denied" or "Invalid argument"."""

    def test_each_cause_is_named(self):
        self.write("in.raw", pattern(64))
        self.write("held.raw", b"held")
        os.mkdir(self.path("folder"))
        in_use = "another program has the file open"
        characters = ("the name holds characters Windows does not allow in names "
                      "(\" * < > ? | or a control character)")
        too_long = "a part of the name is longer than the 255 characters Windows allows"
        long_name = "n" * 4092
        rows = [
            ("held.raw 4 out.raw 0 255", "cannot open input file 'held.raw'", in_use),
            ("in.raw 4 held.raw 0 255", "cannot create output file 'held.raw'", in_use),
            ("folder 4 out.raw 0 255", "cannot open input file 'folder'", "Is a directory"),
            ("in.raw 4 folder 0 255", "cannot create output file 'folder'", "Is a directory"),
            ('a"b.raw 4 out.raw 0 255', "cannot open input file 'a\"b.raw'", characters),
            ("in.raw 4 a|b.raw 0 255", "cannot create output file 'a|b.raw'", characters),
            ("in.raw 4 a<b>.raw 0 255", "cannot create output file 'a<b>.raw'", characters),
            ("in.raw 4 a*?.raw 0 255", "cannot create output file 'a*?.raw'", characters),
            ("in.raw 4 a\x01b.raw 0 255", "cannot create output file 'a'$'\\001''b.raw'",
             characters),
            (f"{long_name} 4 out.raw 0 255",
             f"cannot open input file '{long_name}'", too_long),
            (f"in.raw 4 folder\\{'x' * 300}.raw 0 255",
             f"cannot create output file 'folder\\{'x' * 300}.raw'", too_long),
        ]
        # A program that holds held.raw shared with nobody, until told to end.
        holder = subprocess.Popen(EMULATOR + [CONSOLE_CONTROL, "hold:held.raw", "touch:holding",
                                              "wait:done"], cwd=self.dir)
        try:
            deadline = time.monotonic() + 60
            while not os.path.exists(self.path("holding")):
                self.assertIsNone(holder.poll(), "the holder ended")
                self.assertLess(time.monotonic(), deadline, "the file was never held")
                time.sleep(0.05)
            for answers, what, why in rows:
                with self.subTest(answers=answers[:40]):
                    proc = subprocess.run(EMULATOR + [RAWSTRETCH], input=answers.encode(),
                                          cwd=self.dir, capture_output=True, timeout=120)
                    self.assertEqual(proc.stderr.decode().replace("\r\n", "\n"),
                                     f"rawstretch: {what}: {why}\n")
                    self.assertEqual(proc.returncode, 1)
                    self.assertEqual(sorted(os.listdir(self.dir)),
                                     ["folder", "held.raw", "holding", "in.raw"])
        finally:
            self.write("done", b"")
            holder.wait(timeout=120)
        self.assertEqual(self.read("held.raw"), b"held")


class LongPathTest(ScratchFolderTestCase):
    """Paths beyond 260 characters, as the manifest's longPathAware allows."""

    def setUp(self):
        super().setUp()
        # Three folders of 100 characters: every name stays within what the
        # host's file system allows, the whole path well beyond 260.
        self.folder = os.path.join(*(c * 100 for c in "abc"))
        os.makedirs(os.path.join(self.dir, self.folder))
        self.data = pattern(32 * 4)

    def windows_path(self, relative):
        return windows_path(os.path.join(self.dir, relative))

    def run_tool(self, command, answers=""):
        return subprocess.run(EMULATOR + command, input=answers.encode(), cwd=self.dir,
                              capture_output=True, timeout=120)

    def test_rawstretch_reads_and_writes_long_paths(self):
        rows = [("relative", os.path.join(self.folder, "in.raw"),
                 os.path.join(self.folder, "out-" + "x" * 100 + ".raw")),
                ("absolute", self.windows_path(os.path.join(self.folder, "in.raw")),
                 self.windows_path(os.path.join(self.folder, "out-абс.raw")))]
        self.write(os.path.join(self.folder, "in.raw"), self.data)
        for kind, in_path, out_path in rows:
            with self.subTest(kind):
                self.assertGreater(len(in_path), 300)
                result = self.run_tool([RAWSTRETCH], f"{in_path} 32 {out_path} 0 255\n")
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.returncode, 0)
                written = os.path.join(self.folder, os.path.basename(out_path.replace("\\", "/")))
                self.assertEqual(self.read(written), stretched(self.data, 32, 0, 255))

    def test_rawhist_reads_a_long_path(self):
        path = os.path.join(self.folder, "in.raw")
        self.write(path, self.data)
        result = self.run_tool([RAWHIST, "--format=tsv", self.windows_path(path), "32"])
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.returncode, 0)
        rows = result.stdout.decode().splitlines()
        self.assertEqual(rows[0], "level\tcount")
        self.assertEqual([int(r.split("\t")[1]) for r in rows[1:]],
                         [self.data.count(v) for v in range(256)])


if __name__ == "__main__":
    RAWSTRETCH, RAWHIST, CONSOLE_CONTROL = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])
