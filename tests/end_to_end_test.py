#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End-to-end tests of the rawstretch executable: the dialogue, the files it
reads and writes, its progress lines, exit statuses and error messages.

Usage: end_to_end_test.py PATH_TO_RAWSTRETCH [unittest options]
RAWSTRETCH_EMULATOR, if set, is a command put before the executable (for
example a wine or qemu launcher); for a Windows build (a wine launcher),
tests that need POSIX behaviour of the program (pipes as image files,
/dev/full, terminals) are skipped.
"""

import contextlib
import fcntl
import os
import resource
import select
import shlex
import signal
import struct
import subprocess
import sys
import termios
import threading
import time
import unittest

from harness import pty_terminal
from harness.stretch import stretched
from scratch_folder import ScratchFolderTestCase
from stop_signals import IGNORED, leaving_faults_to_the_tools, reaching_the_tool, signal_name

EXE = None
EMULATOR = shlex.split(os.environ.get("RAWSTRETCH_EMULATOR", ""))
WINDOWS_TARGET = os.name == "nt" or any("wine" in word for word in EMULATOR)
POSIX_HOST = os.name == "posix" and not WINDOWS_TARGET
UNDER_WINE = any("wine" in word for word in EMULATOR)

PROMPTS = (" Input file name: "
           " Input file line length, pixels: "
           " Output file name: "
           " Enter the low and high histogram values: ")
PROMPTS_BEFORE_BOUNDS = PROMPTS[:PROMPTS.index(" Enter")]
INT32_MIN, INT32_MAX = -2**31, 2**31 - 1


def progress(lines):
    return "".join(f"{i}\n" for i in range(0, min(lines, 10000), 100))


def pattern(size, seed=1):
    """Bytes covering every level, in an order that differs line to line."""
    return bytes((i * 131 + seed * 7 + (i >> 8)) & 0xFF for i in range(size))


@contextlib.contextmanager
def small_file_system(test, size):
    """A tmpfs of `size` mounted on a folder of `test`'s scratch folder, named
    relative to it, and unmounted afterwards. Mounting needs root (or a user
    namespace of one's own, as the 32-bit wine suite under QEMU has): the test
    is skipped where it cannot mount, unless RAWSTRETCH_REQUIRE_MOUNT is set
    (CI, as root), which makes that a failure."""
    name = "small"
    folder = test.path(name)
    os.mkdir(folder)
    mount = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size}", "tmpfs", folder],
                           capture_output=True, text=True)
    if mount.returncode != 0:
        os.rmdir(folder)
        why = (mount.stderr.strip().splitlines() or ["mount failed"])[0]
        reason = f"cannot mount a small file system (needs root): {why}"
        if os.environ.get("RAWSTRETCH_REQUIRE_MOUNT"):
            test.fail(reason)
        test.skipTest(reason)
    try:
        yield name
    finally:
        subprocess.run(["umount", folder], check=True)
        os.rmdir(folder)


class Result:
    def __init__(self, status, stdout, stderr):
        self.status = status
        # A Windows console program ends its text lines with CR LF.
        self.stdout = stdout.replace("\r\n", "\n")
        self.stderr = stderr.replace("\r\n", "\n")


def run_tool(answers, cwd, args=(), stdout=None, timeout=120, terminal=None):
    """Runs the tool; `terminal`, a terminal's descriptor, becomes its
    controlling terminal (/dev/tty)."""
    become = pty_terminal.controlling_terminal(terminal) if terminal is not None else None
    proc = subprocess.run(EMULATOR + [EXE, *args], input=answers.encode(), cwd=cwd,
                          stdout=stdout if stdout is not None else subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=timeout, preexec_fn=become)
    out = proc.stdout.decode("utf-8", "replace") if proc.stdout is not None else ""
    return Result(proc.returncode, out, proc.stderr.decode("utf-8", "replace"))


class ToolTestCase(ScratchFolderTestCase):
    def assertSucceeded(self, result):
        self.assertEqual(result.stderr, "")
        self.assertEqual(result.status, 0)


class DialogueTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        self.write("in.raw", pattern(64 * 3))

    def test_answers_in_any_white_space_layout(self):
        data = pattern(64 * 3)
        for answers in ("in.raw 64 out.raw 50 100\n", "in.raw\n64\nout.raw\n50\n100\n",
                        "\n\n  in.raw\t64\r\nout.raw 50\n\n100", "in.raw 64 out.raw\n50 100"):
            with self.subTest(answers=answers):
                result = run_tool(answers, self.dir)
                self.assertSucceeded(result)
                self.assertEqual(result.stdout, PROMPTS + "0\n")
                self.assertEqual(self.read("out.raw"), stretched(data, 64, 50, 100))

    def test_levels_of_a_small_image_and_its_partial_last_line(self):
        # The prompts follow one another with nothing between them; the ninth
        # byte is a partial line and is dropped.
        self.write("nine.raw", bytes([0, 1, 128, 255, 10, 20, 30, 40, 7]))
        result = run_tool("nine.raw 4 out.raw 0 255\n", self.dir)
        self.assertSucceeded(result)
        self.assertEqual(result.stdout, PROMPTS + "0\n")
        self.assertEqual(self.read("out.raw"), bytes([1, 1, 128, 254, 10, 20, 30, 40]))

    def test_answer_file_saved_with_a_byte_order_mark(self):
        # Notepad saves UTF-8 with a byte order mark, and CR LF line ends.
        result = run_tool("\ufeffin.raw\r\n64\r\nout.raw\r\n0 255\r\n", self.dir)
        self.assertSucceeded(result)
        self.assertEqual(self.read("out.raw"), stretched(pattern(64 * 3), 64, 0, 255))

    def test_devices_as_the_input_or_the_output(self):
        # A device cannot be the same file as a file on a disk: the null
        # device as the input gives an empty output.
        nulls = ["NUL", "\\\\.\\NUL"] if WINDOWS_TARGET else ["/dev/null"]
        for null in nulls:
            for answers, progress_lines in ((f"in.raw 64 {null} 0 255", "0\n"),
                                            (f"{null} 64 {null} 0 255", ""),
                                            (f"{null} 64 new.raw 0 255", ""),
                                            (f"{null} 64 old.raw 0 255", "")):
                with self.subTest(answers=answers):
                    self.write("old.raw", b"old contents")
                    result = run_tool(answers, self.dir)
                    self.assertSucceeded(result)
                    self.assertEqual(result.stdout, PROMPTS + progress_lines)
            self.assertEqual(self.read("new.raw"), b"")
            self.assertEqual(self.read("old.raw"), b"")
            os.remove(self.path("new.raw"))

    def test_names_with_spaces_in_double_quotes(self):
        # As Explorer's "Copy as path" gives a name, and as a shell user quotes
        # one: several answers on a line, one per line, CR LF line ends.
        sep = "\\" if WINDOWS_TARGET else "/"
        os.mkdir(self.path("my scans"))
        data = pattern(64 * 3)
        self.write("my scans/scan 1.raw", data)
        source, target = f'"my scans{sep}scan 1.raw"', f'"my scans{sep}out  1.raw"'
        for answers in (f"{source} 64 {target} 50 100", f"{source}\n64\n{target}\n50\n100\n",
                        f"{source}\r\n64\r\n{target}\r\n50 100\r\n",
                        f'"in.raw" 64 "out.raw" 50 100'):
            with self.subTest(answers=answers):
                result = run_tool(answers, self.dir)
                self.assertSucceeded(result)
                self.assertEqual(result.stdout, PROMPTS + "0\n")
                out = "out.raw" if "in.raw" in answers else "my scans/out  1.raw"
                self.assertEqual(self.read(out), stretched(data, 64, 50, 100))
                os.remove(self.path(out))

    def test_names_with_spaces_without_quotes_or_quotes_left_open(self):
        # Each refused before any file is touched; a name with spaces given as
        # words says where such a name goes.
        self.write("old.raw", b"old contents")
        hint = "; a name with spaces goes in double quotes"
        not_length = "is not a whole number from 0 to 2147483647"
        not_bound = "is not a whole number from -2147483648 to 2147483647"
        rows = [
            ("my scans/scan 1.raw 64 old.raw 0 255", PROMPTS[:18 + 33],
             f"line length: 'scans/scan' {not_length}{hint}"),
            ("in.raw 64 my out.raw 0 255", PROMPTS,
             f"low histogram value: 'out.raw' {not_bound}{hint}"),
            ("in.raw abc old.raw 0 255", PROMPTS[:18 + 33], f"line length: 'abc' {not_length}"),
            ('"my scans/scan 1.raw 64 old.raw 0 255\n', PROMPTS[:18],
             "input file name: '\"my scans/scan 1.raw 64 old.raw 0 255' has no closing "
             "double quote on its line"),
            ('in.raw 64 "old raw\n"0 255', PROMPTS_BEFORE_BOUNDS,
             "output file name: '\"old raw' has no closing double quote on its line"),
            ('"" 64 old.raw 0 255', PROMPTS[:18], "input file name: '\"\"' holds no name"),
            ('in.raw 64 "old raw"x 0 255', PROMPTS_BEFORE_BOUNDS,
             "output file name: '\"old raw\"' is followed by 'x'; a name in double quotes ends "
             "at the closing quote"),
        ]
        for answers, stdout, message in rows:
            with self.subTest(answers=answers):
                result = run_tool(answers, self.dir)
                self.assertEqual((result.status, result.stderr), (2, f"rawstretch: {message}\n"))
                self.assertEqual(result.stdout, stdout)
                self.assertEqual(sorted(os.listdir(self.dir)), ["in.raw", "old.raw"])
                self.assertEqual(self.read("old.raw"), b"old contents")

    def test_answers_saved_as_utf16_with_a_byte_order_mark(self):
        # Windows PowerShell 5.1's > writes UTF-16 little-endian with a byte
        # order mark and CR LF line ends; big-endian is read too.
        data = pattern(64 * 3)
        self.write("bild ü.raw", data)
        text = '"bild ü.raw"\r\n64\r\n"out 😀.raw"\r\n0 255\r\n'
        for encoding in ("utf-16-le", "utf-16-be"):
            with self.subTest(encoding=encoding):
                answers = "\ufeff".encode(encoding) + text.encode(encoding)
                proc = subprocess.run(EMULATOR + [EXE], input=answers, capture_output=True,
                                      cwd=self.dir, timeout=120)
                self.assertEqual((proc.returncode, proc.stderr), (0, b""))
                self.assertEqual(self.read("out 😀.raw"), stretched(data, 64, 0, 255))
                os.remove(self.path("out 😀.raw"))

    @unittest.skipUnless(UNDER_WINE, "the console's code page is known under wine (437)")
    def test_answer_bytes_that_are_not_utf8_are_read_in_the_console_code_page(self):
        # As the Windows README says: a name that is not UTF-8 is read in the
        # console's code page, as cmd's echo and type send it.
        name = b"out-\xfc\xff.raw"
        proc = subprocess.run(EMULATOR + [EXE], input=b"in.raw 64 " + name + b" 0 255",
                              capture_output=True, cwd=self.dir, timeout=120)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        self.assertEqual(self.read(name.decode("cp437")), stretched(pattern(64 * 3), 64, 0, 255))

    def test_command_line_arguments_are_ignored(self):
        result = run_tool("in.raw 64 out.raw 0 255", self.dir, args=["--help", "x.raw", "-v"])
        self.assertSucceeded(result)
        self.assertEqual(result.stdout, PROMPTS + "0\n")
        self.assertEqual(self.read("out.raw"), stretched(pattern(64 * 3), 64, 0, 255))

    def test_file_names_of_any_length_and_characters(self):
        names = ["n" * 200 + ".raw", "it's$(echo_x)`q`;[1]{2}&^%!.raw", "-dash.raw",
                 # Names in any language, given as UTF-8.
                 "bild-ü.raw", "снимок.raw", "画像.raw", "scan-😀.raw"]
        if not WINDOWS_TARGET:
            names += ["\"q\"*?<>|.raw"]  # characters Windows does not allow in names
        for name in names:
            with self.subTest(name=name):
                self.write(name, pattern(100))
                out_name = "out-" + name
                result = run_tool(f"{name} 10 {out_name} 0 255", self.dir)
                self.assertSucceeded(result)
                self.assertEqual(self.read(out_name), stretched(pattern(100), 10, 0, 255))

    def test_names_in_any_language_in_messages(self):
        self.write("bild-ü.raw", pattern(100))
        rows = [
            ("fehlt-ü.raw 10 x.raw 0 255",
             "cannot open input file 'fehlt-ü.raw': No such file or directory"),
            ("bild-ü.raw 10 нет/снимок-😀.raw 0 255",
             "cannot create output file 'нет/снимок-😀.raw': No such file or directory"),
            ("bild-ü.raw 10 ./bild-ü.raw 0 255",
             "output file './bild-ü.raw': is the same file as the input file 'bild-ü.raw'; "
             "refusing to overwrite it"),
        ]
        for answers, message in rows:
            with self.subTest(answers=answers):
                result = run_tool(answers, self.dir)
                self.assertNotEqual(result.status, 0)
                self.assertEqual(result.stderr, f"rawstretch: {message}\n")
        self.assertEqual(self.read("bild-ü.raw"), pattern(100))

    @unittest.skipUnless(POSIX_HOST, "needs a POSIX terminal")
    def test_one_end_of_input_at_a_terminal_ends_the_answers(self):
        # Ctrl-D at the start of a line is an end of input; a terminal gives
        # more after it, but the answers have ended at the first one.
        import pty
        master, slave = pty.openpty()
        proc = subprocess.Popen(EMULATOR + [EXE], stdin=slave, stdout=slave,
                                stderr=subprocess.PIPE, cwd=self.dir)
        os.close(slave)
        try:
            os.write(master, b"\x04")
            status = proc.wait(timeout=60)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            os.close(master)
        self.assertEqual(status, 2)
        self.assertEqual(proc.stderr.read().decode(),
                         "rawstretch: input file name: no answer (standard input ended)\n")
        proc.stderr.close()

    def test_endless_white_space_ends_the_run(self):
        # Blank lines without end (yes '' | rawstretch) end the run once
        # 1 MiB of white space has come without an answer.
        message = ("rawstretch: line length: no answer, and more than 1048576 bytes of white "
                   "space before the answers\n")
        result = run_tool("in.raw" + "\n" * (2**20 + 2) + "64 out.raw 0 255", self.dir,
                          timeout=600)
        self.assertEqual((result.status, result.stderr), (2, message))
        if POSIX_HOST:
            with subprocess.Popen(["yes", ""], stdout=subprocess.PIPE) as blank_lines:
                proc = subprocess.run(EMULATOR + [EXE], stdin=blank_lines.stdout,
                                      capture_output=True, cwd=self.dir, timeout=600)
                blank_lines.kill()
            self.assertEqual(proc.returncode, 2)
            self.assertEqual(proc.stderr.decode(), message.replace("line length", "input file name"))

    @unittest.skipUnless(POSIX_HOST, "needs a POSIX terminal")
    def test_quoted_names_typed_at_a_terminal(self):
        # Typed, each answer after its prompt: a quoted name with spaces, then
        # one whose quote is left open, refused at the line's end instead of
        # waiting for more lines.
        import pty
        os.mkdir(self.path("my scans"))
        self.write("my scans/scan 1.raw", pattern(64 * 3))
        for answers, status, message in (
                (['"my scans/scan 1.raw"', "64", '"my scans/out 1.raw"', "0 255"], 0, ""),
                (['"my scans/scan 1.raw'], 2, "rawstretch: input file name: '\"my scans/scan "
                 "1.raw' has no closing double quote on its line\n")):
            with self.subTest(answers=answers):
                master, slave = pty.openpty()
                proc = subprocess.Popen(EMULATOR + [EXE], stdin=slave, stdout=slave,
                                        stderr=subprocess.PIPE, cwd=self.dir)
                os.close(slave)
                seen = b""
                try:
                    for prompt, answer in zip(PROMPTS.split(": "), answers):
                        deadline = time.monotonic() + 30
                        while (prompt + ": ").encode() not in seen:
                            left = deadline - time.monotonic()
                            self.assertGreater(left, 0, f"never saw {prompt!r}; saw {seen!r}")
                            if select.select([master], [], [], left)[0]:
                                seen += os.read(master, 4096)
                        os.write(master, answer.encode() + b"\n")
                    self.assertEqual(proc.wait(timeout=30), status)
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
                    os.close(master)
                self.assertEqual(proc.stderr.read().decode(), message)
                proc.stderr.close()
        self.assertEqual(self.read("my scans/out 1.raw"), stretched(pattern(64 * 3), 64, 0, 255))

    @unittest.skipUnless(POSIX_HOST, "needs a POSIX terminal")
    def test_each_prompt_shows_before_its_answer_on_a_terminal(self):
        import pty
        master, slave = pty.openpty()
        proc = subprocess.Popen(EMULATOR + [EXE], stdin=subprocess.PIPE, stdout=slave, stderr=subprocess.PIPE,
                                cwd=self.dir)
        os.close(slave)
        seen = b""

        def wait_for(text):
            nonlocal seen
            deadline = time.monotonic() + 30
            while text.encode() not in seen:
                left = deadline - time.monotonic()
                self.assertGreater(left, 0, f"never saw {text!r}; saw {seen!r}")
                if select.select([master], [], [], left)[0]:
                    seen += os.read(master, 4096)

        try:
            for prompt, answer in zip(PROMPTS.split(": ")[:4],
                                      ["in.raw", "64", "out.raw", "0 255"]):
                wait_for(prompt + ": ")
                proc.stdin.write(answer.encode() + b"\n")
                proc.stdin.flush()
            wait_for("0\r\n")
            proc.stdin.close()
            self.assertEqual(proc.wait(timeout=30), 0)
        finally:
            if proc.poll() is None:
                proc.kill()
            proc.wait()
            proc.stdin.close()
            proc.stderr.close()
            os.close(master)
        self.assertEqual(self.read("out.raw"), stretched(pattern(64 * 3), 64, 0, 255))


class LinesTest(ToolTestCase):
    """Line counts, partial tails and the 10,000-line cap."""

    CASES = [
        # (line length, full lines, extra bytes of a partial last line)
        (16, 0, 0),
        (16, 0, 15),
        (16, 1, 0),
        (16, 100, 0),
        (16, 101, 3),
        (16, 250, 0),
        (7, 10000, 0),
        (7, 10001, 0),
        (5, 12345, 4),
        (1, 20000, 0),
        (300001, 3, 17),      # lines longer than the tool's I/O block
    ]

    def check(self, input_name, data, line_length, full_lines):
        result = run_tool(f"{input_name} {line_length} out.raw 30 200", self.dir)
        self.assertSucceeded(result)
        self.assertEqual(result.stdout, PROMPTS + progress(full_lines))
        out = self.read("out.raw")
        self.assertEqual(len(out), min(full_lines, 10000) * line_length)
        self.assertEqual(out, stretched(data, line_length, 30, 200))

    def test_regular_file(self):
        for line_length, lines, tail in self.CASES:
            with self.subTest(line_length=line_length, lines=lines, tail=tail):
                data = pattern(line_length * lines + tail)
                self.write("in.raw", data)
                self.check("in.raw", data, line_length, lines)

    @unittest.skipUnless(POSIX_HOST, "needs a named pipe")
    def test_named_pipe(self):
        for line_length, lines, tail in self.CASES:
            with self.subTest(line_length=line_length, lines=lines, tail=tail):
                data = pattern(line_length * lines + tail, seed=3)
                fifo = self.path(f"pipe-{line_length}-{lines}-{tail}")
                os.mkfifo(fifo)

                def feed():
                    # Small, uneven writes so that lines arrive in pieces.
                    with open(fifo, "wb") as f:
                        try:
                            for i in range(0, len(data), 70001):
                                f.write(data[i:i + 70001])
                        except BrokenPipeError:
                            pass  # the tool stops reading after 10,000 lines

                writer = threading.Thread(target=feed, daemon=True)
                writer.start()
                try:
                    self.check(os.path.basename(fifo), data, line_length, lines)
                finally:
                    writer.join(timeout=60)

    def test_line_length_zero_counts_ten_thousand_empty_lines(self):
        self.write("in.raw", pattern(500))
        result = run_tool("in.raw 0 out.raw 0 255", self.dir)
        self.assertSucceeded(result)
        self.assertEqual(result.stdout, PROMPTS + progress(10000))
        self.assertEqual(self.read("out.raw"), b"")

    def test_line_length_far_beyond_the_input(self):
        self.write("in.raw", pattern(100))
        for length in (101, 2000000000, INT32_MAX):
            with self.subTest(length=length):
                result = run_tool(f"in.raw {length} out.raw 0 255", self.dir)
                self.assertSucceeded(result)
                self.assertEqual(result.stdout, PROMPTS)
                self.assertEqual(self.read("out.raw"), b"")


class InputKindsTest(ToolTestCase):
    """Inputs whose reported size is wrong, and progress while the run goes on."""

    @unittest.skipUnless(POSIX_HOST, "needs /proc and /sys")
    def test_files_that_misreport_their_size_are_read_in_full(self):
        # /proc files report size 0; /sys files report a page they do not hold.
        for name, line_length in (("/proc/version", 10), ("/sys/devices/system/cpu/possible", 1),
                                  ("/sys/kernel/mm/transparent_hugepage/enabled", 5)):
            if not os.path.exists(name):
                continue
            with self.subTest(name=name):
                with open(name, "rb") as f:
                    data = f.read()
                self.assertGreater(len(data), line_length)
                result = run_tool(f"{name} {line_length} out.raw 30 200", self.dir)
                self.assertSucceeded(result)
                self.assertEqual(self.read("out.raw"), stretched(data, line_length, 30, 200))

    @unittest.skipUnless(POSIX_HOST, "needs a named pipe")
    def test_progress_arrives_while_the_run_goes_on(self):
        # The first 50 lines go in; the progress line for line 0 must come out
        # through the pipe before the rest of the input is even written.
        fifo = self.path("pipe")
        os.mkfifo(fifo)
        proc = subprocess.Popen(EMULATOR + [EXE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, cwd=self.dir)
        # A tool that holds its progress back would leave the test waiting for
        # ever; the kill turns that into a failure.
        guard = threading.Timer(60, proc.kill)
        guard.start()
        try:
            proc.stdin.write(b"pipe 10 out.raw 0 255\n")
            proc.stdin.close()
            data = pattern(10 * 250)
            # Opened for reading too, so that opening cannot block if the tool died.
            with os.fdopen(os.open(fifo, os.O_RDWR), "wb") as feed:
                feed.write(data[:10 * 50])
                feed.flush()
                seen = b""
                while not seen.endswith(b"0\n"):
                    chunk = proc.stdout.read1(4096)
                    self.assertNotEqual(chunk, b"", f"output ended early: {seen!r}")
                    seen += chunk
                self.assertEqual(seen.decode(), PROMPTS + "0\n")
                feed.write(data[10 * 50:])
            self.assertEqual(proc.stdout.read().decode(), "100\n200\n")
            self.assertEqual(proc.wait(timeout=60), 0)
        finally:
            guard.cancel()
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            proc.stdout.close()
            proc.stderr.close()
        self.assertEqual(self.read("out.raw"), stretched(data, 10, 0, 255))

    @unittest.skipUnless(POSIX_HOST, "needs a named pipe")
    def test_input_cut_short_under_a_pipe_output_is_reported(self):
        # Lines longer than the I/O block go out as they arrive, since the
        # file's size vouches for them. The file is cut inside the second line
        # while the tool waits on the pipe; the part of that line already sent
        # down the pipe cannot be taken back, and the message says so.
        line = 4 * 1024 * 1024
        data = pattern(4 * line)
        self.write("in.raw", data)
        fifo = self.path("out-pipe")
        os.mkfifo(fifo)
        received = []

        def drain():
            with open(fifo, "rb") as f:
                first = f.read(1)
                # The tool is blocked on the pipe, at most a few blocks in.
                os.truncate(self.path("in.raw"), line + line // 2)
                received.append(first + f.read())

        reader = threading.Thread(target=drain, daemon=True)
        reader.start()
        try:
            result = run_tool(f"in.raw {line} out-pipe 0 255", self.dir)
        finally:
            reader.join(timeout=60)
        self.assertEqual(result.status, 1)
        self.assertEqual(result.stderr,
                         "rawstretch: input file 'in.raw': changed size while it was read; "
                         "output file 'out-pipe' ends in a partial line after 1 whole line\n")
        self.assertEqual(received[0], stretched(data[:line + line // 2], line // 2, 0, 255))


class MappingTest(ToolTestCase):
    def test_bounds_of_every_kind(self):
        data = bytes(range(256)) * 4 + bytes([0x0A, 0x0D, 0x1A, 0x00, 0xFF, 0x0D, 0x0A, 0x1A])
        self.write("in.raw", data)
        bounds = [(0, 255), (50, 100), (200, 100), (0, 1), (10, 10), (-100, 355),
                  (INT32_MIN, INT32_MAX), (INT32_MAX, INT32_MIN), (INT32_MIN, INT32_MIN + 1),
                  (-130168, 1029), (10, 13), (26, 27)]
        for low, high in bounds:
            with self.subTest(low=low, high=high):
                result = run_tool(f"in.raw 8 out.raw {low} {high}", self.dir)
                self.assertSucceeded(result)
                out = self.read("out.raw")
                self.assertEqual(out, stretched(data, 8, low, high))
                self.assertNotIn(0, out)
                self.assertNotIn(255, out)

    def test_line_end_and_end_of_file_bytes_pass_unchanged(self):
        # 0x0A, 0x0D and 0x1A must survive both reading and writing untouched.
        data = bytes([0x0A, 0x0D, 0x1A, 0x0D, 0x0A, 0x0A, 0x1A, 0x0D] * 32)
        self.write("in.raw", data)
        result = run_tool("in.raw 16 out.raw 0 255", self.dir)
        self.assertSucceeded(result)
        self.assertEqual(self.read("out.raw"), data)


class FailureTest(ToolTestCase):
    """Each row: answers, expected status, expected message, what must hold."""

    ORIGINAL = b"precious contents"

    def setUp(self):
        super().setUp()
        self.data = pattern(40)
        self.write("in.raw", self.data)
        self.write("old.raw", self.ORIGINAL)
        os.mkdir(self.path("folder"))

    def run_case(self, answers, status, message, stdout=None):
        result = run_tool(answers, self.dir)
        self.assertEqual(result.status, status, result.stderr)
        self.assertEqual(result.stderr, f"rawstretch: {message}\n")
        if stdout is not None:
            self.assertEqual(result.stdout, stdout)
        self.assertEqual(self.read("in.raw"), self.data, "the input was changed")
        return result

    def test_bad_or_missing_answers(self):
        not_length = "is not a whole number from 0 to 2147483647"
        rows = [
            ("", "input file name: no answer (standard input ended)"),
            ("in.raw", "line length: no answer (standard input ended)"),
            ("in.raw abc old.raw 0 255", f"line length: 'abc' {not_length}"),
            ("in.raw 1.5 old.raw 0 255", f"line length: '1.5' {not_length}"),
            ("in.raw 2147483648 old.raw 0 255", f"line length: '2147483648' {not_length}"),
            ("in.raw -4 old.raw 0 255", "line length: '-4' is below 0"),
            ("in.raw 4", "output file name: no answer (standard input ended)"),
        ]
        for answers, message in rows:
            with self.subTest(answers=answers):
                self.run_case(answers, 2, message)
                self.assertEqual(self.read("old.raw"), self.ORIGINAL)

    def test_bad_bounds_leave_the_output_as_it_was(self):
        # The output is opened at the third answer but emptied only once the
        # bounds are valid: a run that stops at the last prompt keeps an
        # existing file byte for byte, and leaves no new file behind.
        not_bound = "is not a whole number from -2147483648 to 2147483647"
        rows = [
            ("", "low histogram value: no answer (standard input ended)"),
            ("10", "high histogram value: no answer (standard input ended)"),
            ("ten 20", f"low histogram value: 'ten' {not_bound}"),
            ("5 x", f"high histogram value: 'x' {not_bound}"),
            ("10 2.5e2", f"high histogram value: '2.5e2' {not_bound}"),
            ("10 2147483648", f"high histogram value: '2147483648' {not_bound}"),
            ("-2147483649 0", f"low histogram value: '-2147483649' {not_bound}"),
        ]
        for bounds, message in rows:
            with self.subTest(bounds=bounds):
                self.run_case("in.raw 4 old.raw " + bounds, 2, message, stdout=PROMPTS)
                self.assertEqual(self.read("old.raw"), self.ORIGINAL)
                self.run_case("in.raw 4 new.raw " + bounds, 2, message, stdout=PROMPTS)
                self.assertFalse(os.path.exists(self.path("new.raw")))

    def test_overlong_answers_are_refused_at_once(self):
        # Endless answers end the run at the limit instead of filling memory.
        long_name = "n" * 5000
        rows = [
            (long_name + " 4 old.raw 0 255", "input file name: 'nnnnnnnnnnnnnnnn'... is longer "
             "than 4096 bytes", PROMPTS[:18]),
            ("in.raw 4 " + long_name + " 0 255", "output file name: 'nnnnnnnnnnnnnnnn'... is "
             "longer than 4096 bytes", PROMPTS_BEFORE_BOUNDS),
            ("in.raw " + "0" * 40 + "4 old.raw 0 255",
             "line length: '0000000000000000'... is longer than 32 bytes",
             PROMPTS[:PROMPTS.index(" Output")]),
            ("\0" * 100000, "input file name: $'" + "\\000" * 16 + "'... is longer than "
             "4096 bytes", PROMPTS[:18]),
        ]
        for answers, message, stdout in rows:
            with self.subTest(answers=answers[:20]):
                self.run_case(answers, 2, message, stdout=stdout)
                self.assertEqual(self.read("old.raw"), self.ORIGINAL)

    @unittest.skipUnless(POSIX_HOST, "needs /dev/zero")
    def test_endless_answers_from_dev_zero(self):
        with open("/dev/zero", "rb") as zero:
            proc = subprocess.run(EMULATOR + [EXE], stdin=zero, capture_output=True,
                                  cwd=self.dir, timeout=60)
        self.assertEqual(proc.returncode, 2)
        self.assertTrue(proc.stderr.startswith(b"rawstretch: input file name: $'\\000"),
                        proc.stderr[:100])
        self.assertLess(len(proc.stderr), 200)

    def test_names_with_nul_or_control_bytes(self):
        # A NUL byte would cut the name short and open another file.
        self.run_case("in.raw\0zzz 4 old.raw 0 255", 2,
                      "input file name: 'in.raw'$'\\000''zzz' holds a NUL byte", stdout=PROMPTS[:18])
        self.run_case("in.raw 4 old\0.raw 0 255", 2,
                      "output file name: 'old'$'\\000''.raw' holds a NUL byte",
                      stdout=PROMPTS_BEFORE_BOUNDS)
        self.assertEqual(self.read("old.raw"), self.ORIGINAL)
        # Terminal escapes in a name are shown, not obeyed.
        result = run_tool("in\x1b[2J\x07'.raw 4 old.raw 0 255", self.dir)
        self.assertEqual(result.status, 1)
        self.assertTrue(result.stderr.startswith(
            "rawstretch: cannot open input file 'in'$'\\033''[2J'$'\\a'\\''.raw': "), result.stderr)

    def test_files_that_cannot_be_used(self):
        rows = [
            ("missing.raw 4 old.raw 0 255", 1,
             "cannot open input file 'missing.raw': No such file or directory"),
            ("folder 4 old.raw 0 255", 1, "cannot open input file 'folder': Is a directory"),
            ("in.raw 4 folder 0 255", 1, "cannot create output file 'folder': Is a directory"),
            ("in.raw 4 nowhere/out.raw 0 255", 1,
             "cannot create output file 'nowhere/out.raw': No such file or directory"),
        ]
        for answers, status, message in rows:
            with self.subTest(answers=answers):
                self.run_case(answers, status, message, stdout=PROMPTS_BEFORE_BOUNDS)
                self.assertEqual(self.read("old.raw"), self.ORIGINAL)

    def test_output_naming_the_input_is_refused(self):
        os.symlink("in.raw", self.path("link.raw"))
        os.link(self.path("in.raw"), self.path("hard.raw"))
        for name in ("in.raw", "./in.raw", "folder/../in.raw", "link.raw", "hard.raw",
                     os.path.join(self.dir, "in.raw")):
            with self.subTest(name=name):
                self.run_case(f"in.raw 4 {name} 0 255", 2,
                              f"output file '{name}': is the same file as the input file "
                              "'in.raw'; refusing to overwrite it",
                              stdout=PROMPTS_BEFORE_BOUNDS)

    @unittest.skipUnless(POSIX_HOST, "needs named pipes")
    def test_the_same_named_pipe_as_input_and_output_is_refused_at_once(self):
        # Opened to be read, it would wait for a writer that only the run
        # itself could be: it is refused by name, before anything is opened.
        os.mkfifo(self.path("fifo"))
        os.link(self.path("fifo"), self.path("hard"))
        os.symlink("fifo", self.path("link"))
        for output in ("fifo", "./fifo", "hard", "link"):
            with self.subTest(output=output):
                self.run_case(f"fifo 4 {output} 0 255", 2,
                              f"output file '{output}': is the same named pipe as the input file "
                              "'fifo'; a run cannot both read and write it",
                              stdout=PROMPTS_BEFORE_BOUNDS)

    def test_output_naming_the_console_streams_is_refused(self):
        # A file that a standard stream is redirected to: the answers would
        # be overwritten, the prompts or the messages mixed into the image.
        # wine identifies such a stream only in part (its file id, not its
        # volume): where that id is the output's, it may be the output, and
        # is refused as such.
        verb, why = (("may be", " (the system did not fully identify that stream)")
                     if UNDER_WINE else ("is", ""))
        rows = [
            # the stream, the file it is redirected to, what it is, the refusal
            ("stdin", "answers.txt", "the standard input, which holds the answers",
             "refusing to overwrite it"),
            ("stdout", "log.txt", "the standard output, where the prompts go",
             "refusing to write the image into it"),
            ("stderr", "err.txt", "the standard error, where messages go",
             "refusing to write the image into it"),
        ]
        for stream, name, what, refusal in rows:
            for output in (name, "old.raw"):
                with self.subTest(stream=stream, output=output):
                    answers = f"in.raw 4 {output} 0 255\n".encode()
                    self.write(name, answers if stream == "stdin" else b"")
                    self.write("old.raw", self.ORIGINAL)
                    with open(self.path(name), "rb" if stream == "stdin" else "wb") as f:
                        files = {"stdout": subprocess.PIPE, "stderr": subprocess.PIPE, stream: f}
                        proc = subprocess.run(EMULATOR + [EXE], **files, cwd=self.dir,
                                              input=None if stream == "stdin" else answers,
                                              timeout=120)
                    # What the run wrote to its streams, the redirected one
                    # read back from its file.
                    written = {"stdout": proc.stdout, "stderr": proc.stderr}
                    if stream != "stdin":
                        written[stream] = self.read(name)
                    written = {k: v.decode("utf-8", "replace").replace("\r\n", "\n")
                               for k, v in written.items()}
                    if output == "old.raw":
                        # Another file: the stream does not stand in its way.
                        self.assertEqual((proc.returncode, written["stderr"]), (0, ""))
                        self.assertEqual(self.read("old.raw"), stretched(self.data, 4, 0, 255))
                        continue
                    self.assertEqual(proc.returncode, 2)
                    self.assertEqual(written["stderr"], f"rawstretch: output file '{name}': "
                                     f"{verb} {what}{why}; {refusal}\n")
                    self.assertEqual(written["stdout"], PROMPTS_BEFORE_BOUNDS)
                    if stream == "stdin":
                        self.assertEqual(self.read(name), answers)
                    self.assertEqual(self.read("old.raw"), self.ORIGINAL)

    @unittest.skipUnless(POSIX_HOST, "needs /dev/stdin, /dev/stdout and terminals")
    def test_output_naming_a_console_stream_of_any_kind_is_refused(self):
        # A pipe or a terminal as the output would get the prompts mixed into
        # the image, or the image into the answers' pipe.
        import pty
        stdin_message = ("output file '/dev/stdin': is the standard input, which holds the "
                         "answers; refusing to overwrite it")
        stdout_message = ("output file '/dev/stdout': is the standard output, where the prompts "
                          "go; refusing to write the image into it")
        stderr_message = ("output file '/dev/stderr': is the standard error, where messages go; "
                          "refusing to write the image into it")
        tty_message = "output file '/dev/tty': is a terminal; refusing to write the image to it"
        for stdout_kind, output, message in (("pipe", "/dev/stdout", stdout_message),
                                             ("pipe", "/dev/stdin", stdin_message),
                                             ("pipe", "/dev/stderr", stderr_message),
                                             ("terminal", "/dev/stdout", stdout_message),
                                             ("terminal", "/dev/tty", tty_message)):
            with self.subTest(stdout=stdout_kind, output=output):
                master = slave = None
                if stdout_kind == "terminal":
                    master, slave = pty.openpty()
                try:
                    result = run_tool(f"in.raw 4 {output} 0 255", self.dir, stdout=slave,
                                      terminal=slave)
                finally:
                    for fd in (master, slave):
                        if fd is not None:
                            os.close(fd)
                self.assertEqual((result.status, result.stderr), (2, f"rawstretch: {message}\n"))
                if stdout_kind == "pipe":
                    self.assertEqual(result.stdout, PROMPTS_BEFORE_BOUNDS)
        # A device that holds nothing may be both.
        with open(os.devnull, "wb") as null:
            result = run_tool("in.raw 4 /dev/stdout 0 255", self.dir, stdout=null)
        self.assertSucceeded(result)

    @unittest.skipUnless(POSIX_HOST, "needs symbolic links")
    def test_output_through_a_link_to_no_file(self):
        # As a shell's redirection does, the file is made where the link
        # points; a run that stops before its pass removes the file it made
        # there, and leaves the link as it was.
        os.symlink("target.raw", self.path("link.raw"))
        os.mkdir(self.path("sub"))
        os.symlink("../far.raw", self.path("sub/link.raw"))
        os.symlink("sub/link.raw", self.path("chain.raw"))
        for name, target in (("link.raw", "target.raw"), ("chain.raw", "far.raw")):
            with self.subTest(name=name):
                self.run_case(f"in.raw 4 {name} 5 x", 2,
                              "high histogram value: 'x' is not a whole number from "
                              "-2147483648 to 2147483647", stdout=PROMPTS)
                self.assertFalse(os.path.exists(self.path(target)))
                self.assertTrue(os.path.islink(self.path(name)))
                result = run_tool(f"in.raw 4 {name} 0 255", self.dir)
                self.assertSucceeded(result)
                self.assertTrue(os.path.islink(self.path(name)))
                self.assertEqual(self.read(target), stretched(self.data, 4, 0, 255))

    @unittest.skipIf(not POSIX_HOST or os.geteuid() == 0, "root reads any file")
    def test_unreadable_input(self):
        os.chmod(self.path("in.raw"), 0)
        result = run_tool("in.raw 4 old.raw 0 255", self.dir)
        os.chmod(self.path("in.raw"), 0o644)
        self.assertEqual(result.status, 1)
        self.assertEqual(result.stderr,
                         "rawstretch: cannot open input file 'in.raw': Permission denied\n")
        self.assertEqual(self.read("old.raw"), self.ORIGINAL)

    @unittest.skipUnless(POSIX_HOST and os.path.exists("/dev/full"), "needs /dev/full")
    def test_full_disk_is_a_failure(self):
        self.write("big.raw", pattern(1000000))
        for lines_answer in ("1000 /dev/full", "1 /dev/full"):
            with self.subTest(answers=lines_answer):
                self.run_case(f"big.raw {lines_answer} 0 255", 1,
                              "error writing output file '/dev/full': No space left on device; "
                              "output file '/dev/full' got 0 whole lines")

    @unittest.skipUnless(POSIX_HOST and os.path.exists("/dev/full"), "needs /dev/full")
    def test_console_that_cannot_be_written_is_a_failure(self):
        with open("/dev/full", "wb") as full:
            result = run_tool("in.raw 4 old.raw 0 255", self.dir, stdout=full)
        self.assertEqual(result.status, 1)
        self.assertEqual(result.stderr, "rawstretch: standard output: No space left on device\n")
        # It stops at the first prompt, before any file is touched.
        self.assertEqual(self.read("old.raw"), self.ORIGINAL)


class SameStreamTest(ToolTestCase):
    """An image sent on standard input right after the answers."""

    @unittest.skipUnless(POSIX_HOST, "needs /dev/stdin")
    def test_image_follows_the_answers(self):
        # Longer than any read-ahead buffer, so that a reader that takes more
        # than the answers would shift every line.
        data = pattern(16 * 700 + 5, seed=5)
        self.write("stream.bin", b"")
        rows = [("pipe", "/dev/stdin"), ("pipe", "/proc/self/fd/0"),
                ("file", "/dev/stdin"), ("file", "/proc/self/fd/0"), ("file", "stream.bin")]
        for kind, name in rows:
            with self.subTest(kind=kind, name=name):
                stream = f"{name} 16 out.raw 30 200\n".encode() + data
                if kind == "pipe":
                    proc = subprocess.run(EMULATOR + [EXE], input=stream, capture_output=True,
                                          cwd=self.dir, timeout=120)
                else:
                    self.write("stream.bin", stream)
                    with open(self.path("stream.bin"), "rb") as f:
                        proc = subprocess.run(EMULATOR + [EXE], stdin=f, capture_output=True,
                                              cwd=self.dir, timeout=120)
                self.assertEqual((proc.returncode, proc.stderr), (0, b""))
                self.assertEqual(proc.stdout.decode(), PROMPTS + progress(700))
                self.assertEqual(self.read("out.raw"), stretched(data, 16, 30, 200))

    @unittest.skipUnless(POSIX_HOST, "needs named pipes and sockets")
    def test_image_follows_the_answers_on_a_named_pipe_or_a_socket(self):
        # Opening a named pipe again would wait for a writer, who has gone;
        # a socket cannot be opened at all: standard input is read itself.
        import socket
        data = pattern(16 * 250 + 5, seed=6)
        fifo = self.path("fifo")
        os.mkfifo(fifo)
        for kind, name in (("fifo", "/dev/stdin"), ("fifo", "/proc/self/fd/0"),
                           ("fifo", "fifo"), ("socket", "/dev/stdin")):
            with self.subTest(kind=kind, name=name):
                stream = f"{name} 16 out.raw 30 200\n".encode() + data
                if kind == "fifo":
                    # Written in full and closed before the tool starts.
                    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
                    with open(fifo, "wb") as writer:
                        writer.write(stream)
                    os.set_blocking(reader, True)
                    stdin = os.fdopen(reader, "rb")
                else:
                    ours, theirs = socket.socketpair()
                    ours.sendall(stream)
                    ours.close()
                    stdin = theirs.makefile("rb")
                    theirs.close()
                with stdin:
                    proc = subprocess.run(EMULATOR + [EXE], stdin=stdin, capture_output=True,
                                          cwd=self.dir, timeout=120)
                self.assertEqual((proc.returncode, proc.stderr), (0, b""))
                self.assertEqual(proc.stdout.decode(), PROMPTS + progress(250))
                self.assertEqual(self.read("out.raw"), stretched(data, 16, 30, 200))


class EarlyEndTest(ToolTestCase):
    """Runs that end before their pass is done keep whole lines only."""

    @unittest.skipUnless(POSIX_HOST, "needs a file size limit")
    def test_write_error_cuts_the_output_back_to_whole_lines(self):
        # A file size limit makes the writes fail (EFBIG), as a full disk
        # would, inside a line or on a line end; the tool sets SIGXFSZ aside
        # itself, which would otherwise end it with the partial line in place.
        # The message says how many whole lines the output holds either way.
        data = pattern(1000 * 300)
        self.write("in.raw", data)
        for limit, consequence in ((100500, "cut back to 100 whole lines"),
                                   (100000, "holds 100 whole lines (no cut was needed)"),
                                   (1000, "holds 1 whole line (no cut was needed)")):
            with self.subTest(limit=limit):
                self.write("out.raw", b"old contents")

                def limit_file_size():
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

                proc = subprocess.run(EMULATOR + [EXE], input=b"in.raw 1000 out.raw 0 255\n",
                                      capture_output=True, cwd=self.dir, timeout=120,
                                      preexec_fn=limit_file_size)
                self.assertEqual(proc.returncode, 1)
                self.assertEqual(proc.stderr.decode(),
                                 "rawstretch: error writing output file 'out.raw': File too large; "
                                 f"output file 'out.raw' {consequence}\n")
                lines = limit // 1000
                self.assertEqual(self.read("out.raw"),
                                 stretched(data[:lines * 1000], 1000, 0, 255))

    @unittest.skipUnless(os.name == "posix", "mounts a small file system on a Linux host")
    def test_full_file_system_cuts_the_output_back_to_whole_lines(self):
        # The output on a file system of 100 KiB (102,400 bytes): the write
        # that fills it stores part of its bytes, whether it then reports
        # that part (Linux) or a failure (Windows), and the output is cut
        # back to the whole lines the file holds.
        data = pattern(200077)
        self.write("in.raw", data)
        with small_file_system(self, "100k") as small:
            output = f"{small}/full.raw"
            for line_length, consequence in ((1000, "cut back to 102 whole lines"),
                                             (1024, "holds 100 whole lines (no cut was needed)")):
                with self.subTest(line_length=line_length):
                    result = run_tool(f"in.raw {line_length} {output} 0 255", self.dir)
                    self.assertEqual(result.status, 1)
                    self.assertEqual(result.stderr,
                                     f"rawstretch: error writing output file '{output}': No space "
                                     f"left on device; output file '{output}' {consequence}\n")
                    kept = 102400 // line_length * line_length
                    self.assertEqual(self.read(output), stretched(data[:kept], line_length, 0, 255))
                os.remove(self.path(output))

    def start(self, stdout=subprocess.PIPE, no_core=False, env=None):
        def no_core_file():
            # Signals such as SIGQUIT dump core by default.
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

        proc = subprocess.Popen(EMULATOR + [EXE], stdin=subprocess.PIPE, stdout=stdout,
                                stderr=subprocess.PIPE, cwd=self.dir, env=env,
                                preexec_fn=no_core_file if no_core else None)
        self.addCleanup(self.stop, proc)
        return proc

    @staticmethod
    def stop(proc):
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        for stream in (proc.stdin, proc.stdout, proc.stderr):
            try:
                if stream is not None:
                    stream.close()
            except BrokenPipeError:
                pass

    def wait_for_output(self, proc, text):
        seen = b""
        deadline = time.monotonic() + 60
        while text.encode() not in seen:
            left = deadline - time.monotonic()
            self.assertGreater(left, 0, f"never saw {text!r}; saw {seen!r}")
            if select.select([proc.stdout], [], [], left)[0]:
                chunk = os.read(proc.stdout.fileno(), 4096)
                self.assertNotEqual(chunk, b"", f"output ended early: {seen!r}")
                seen += chunk
        return seen

    @unittest.skipUnless(POSIX_HOST, "needs POSIX signals")
    def test_stop_signal_at_the_last_prompt_leaves_the_output_as_it_was(self):
        # Every signal that a handler can catch and whose default action
        # ends a process, whether a person or a supervisor sends it or a
        # fault raises it (SIGSEGV, SIGABRT, ...), but the two the tool
        # ignores; the run still ends by it (QUIT as QUIT).
        self.write("in.raw", pattern(40))
        env = leaving_faults_to_the_tools()
        for sig in (number for number in reaching_the_tool(EMULATOR) if number not in IGNORED):
            for name in ("new.raw", "old.raw"):
                with self.subTest(signal=signal_name(sig), output=name):
                    self.write("old.raw", b"precious contents")
                    if os.path.exists(self.path("new.raw")):
                        os.remove(self.path("new.raw"))  # left by a case that failed
                    proc = self.start(no_core=True, env=env)
                    proc.stdin.write(f"in.raw 4 {name}\n".encode())
                    proc.stdin.flush()
                    self.wait_for_output(proc, PROMPTS)
                    proc.send_signal(sig)
                    self.assertEqual(proc.wait(timeout=60), -sig)
                    self.assertEqual(self.read("old.raw"), b"precious contents")
                    self.assertEqual(sorted(os.listdir(self.dir)), ["in.raw", "old.raw"])

    @unittest.skipUnless(POSIX_HOST, "needs POSIX signals")
    def test_pipe_and_file_size_signals_at_the_last_prompt_are_ignored(self):
        # Ignored so that the write they stand for fails and is reported: sent
        # by kill, they end nothing.
        self.write("in.raw", pattern(40))
        for sig in IGNORED:
            with self.subTest(signal=signal_name(sig)):
                proc = self.start()
                proc.stdin.write(b"in.raw 4 new.raw\n")
                proc.stdin.flush()
                self.wait_for_output(proc, PROMPTS)
                proc.send_signal(sig)
                proc.stdin.write(b"0 255\n")
                proc.stdin.close()
                self.assertEqual(proc.wait(timeout=60), 0)
                self.assertEqual(self.read("new.raw"), stretched(pattern(40), 4, 0, 255))

    @unittest.skipUnless(POSIX_HOST, "needs POSIX signals and pipes")
    def test_stop_signal_during_the_pass_cuts_a_partial_line(self):
        # Lines longer than the I/O block go out as they arrive. Standard
        # output is a pipe of one page that only the progress line for line 0
        # still fits in, so the run stalls on the progress line for line 100,
        # with part of that line already in the output.
        line = 300001
        data = pattern(line * 102)
        self.write("in.raw", data)
        progress_out, progress_in = os.pipe()
        self.addCleanup(os.close, progress_out)
        # The smallest pipe the system makes: one page.
        fcntl.fcntl(progress_in, fcntl.F_SETPIPE_SZ, 4096)
        filler = fcntl.fcntl(progress_in, fcntl.F_GETPIPE_SZ) - len(PROMPTS) - len("0\n")
        os.write(progress_in, b"-" * filler)
        proc = self.start(stdout=progress_in)
        os.close(progress_in)
        proc.stdin.write(f"in.raw {line} out.raw 0 255\n".encode())
        proc.stdin.flush()
        deadline = time.monotonic() + 60
        while not os.path.exists(self.path("out.raw")) or \
                os.path.getsize(self.path("out.raw")) <= 100 * line:
            self.assertLess(time.monotonic(), deadline, "line 100 was never begun")
            time.sleep(0.01)
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(timeout=60), -signal.SIGTERM)
        self.assertEqual(os.read(progress_out, filler + 4096),
                         b"-" * filler + (PROMPTS + "0\n").encode())
        out = self.read("out.raw")
        self.assertEqual(len(out), 100 * line)
        self.assertTrue(out == stretched(data[:100 * line], line, 0, 255), "lines changed")

    @unittest.skipUnless(POSIX_HOST, "needs POSIX signals and named pipes")
    def test_stop_signal_ends_a_run_wherever_it_waits(self):
        # Opening a named pipe nobody writes to or reads from, and writing to
        # one nobody reads, wait for ever; a signal must still end the run.
        os.mkfifo(self.path("fifo"))
        self.write("in.raw", pattern(1000 * 300))
        rows = [("fifo 10 out.raw", "opening a pipe with no writer"),
                ("in.raw 1000 fifo", "opening a pipe with no reader"),
                ("in.raw 1000 fifo", "writing to a pipe nobody reads")]
        for answers, where in rows:
            with self.subTest(where=where):
                stalled = None
                if where == "writing to a pipe nobody reads":
                    stalled = os.open(self.path("fifo"), os.O_RDONLY | os.O_NONBLOCK)
                try:
                    proc = self.start()
                    proc.stdin.write(answers.encode() + b"\n")
                    proc.stdin.flush()
                    self.wait_for_output(proc, PROMPTS_BEFORE_BOUNDS)
                    proc.stdin.write(b"0 255\n")
                    proc.stdin.flush()
                    if stalled is not None:
                        # Signalled only once the pipe is full: the run is
                        # then waiting inside write().
                        self.wait_for_full_pipe(stalled)
                    proc.send_signal(signal.SIGTERM)
                    self.assertEqual(proc.wait(timeout=60), -signal.SIGTERM)
                finally:
                    if stalled is not None:
                        os.close(stalled)

    def wait_for_full_pipe(self, read_end):
        capacity = fcntl.fcntl(read_end, fcntl.F_GETPIPE_SZ)
        deadline = time.monotonic() + 60
        while True:
            waiting = struct.unpack("i", fcntl.ioctl(read_end, termios.FIONREAD, b"\0" * 4))[0]
            if waiting >= capacity:
                return
            self.assertLess(time.monotonic(), deadline, f"the pipe holds only {waiting} bytes")
            time.sleep(0.01)

    @unittest.skipUnless(POSIX_HOST, "needs POSIX pipes")
    def test_closed_standard_output_is_a_failure_that_cleans_up(self):
        # The prompts cannot be written once the reader of standard output
        # has gone: the run fails (instead of dying by SIGPIPE) and removes
        # the output it created.
        self.write("in.raw", pattern(40))
        proc = self.start()
        proc.stdin.write(b"in.raw 4\n")
        proc.stdin.flush()
        self.wait_for_output(proc, PROMPTS_BEFORE_BOUNDS)
        proc.stdout.close()
        proc.stdin.write(b"new.raw 0 255\n")
        proc.stdin.flush()
        self.assertEqual(proc.wait(timeout=60), 1)
        self.assertEqual(proc.stderr.read().decode(),
                         "rawstretch: standard output: Broken pipe\n")
        self.assertFalse(os.path.exists(self.path("new.raw")))

    def test_a_file_over_4_gib_is_read_up_to_the_line_cap(self):
        # A size beyond 32 bits, for the 32-bit builds: the first 10,000 bytes
        # of a sparse file are used, the rest left alone.
        with open(self.path("big.raw"), "wb") as f:
            f.write(bytes(range(256)) * 40)
            f.truncate(5 * 2**30 + 3)
        result = run_tool("big.raw 1 out.raw 0 255", self.dir)
        self.assertSucceeded(result)
        self.assertEqual(result.stdout, PROMPTS + progress(10000))
        self.assertEqual(self.read("out.raw"), stretched(bytes(range(256)) * 40, 1, 0, 255))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
