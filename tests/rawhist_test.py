#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End-to-end tests of rawhist: its report on small images with known
histograms, --stretch against rawstretch's real output, and its errors.

Usage: rawhist_test.py PATH_TO_RAWHIST PATH_TO_RAWSTRETCH [unittest options]
RAWSTRETCH_EMULATOR: as for end_to_end_test.py.
"""
import fcntl
import os
import re
import resource
import shlex
import subprocess
import sys
import time
import unittest

from scratch_folder import ScratchFolderTestCase

RAWHIST = RAWSTRETCH = None
EMULATOR = shlex.split(os.environ.get("RAWSTRETCH_EMULATOR", ""))
POSIX_HOST = os.name == "posix" and not any("wine" in w for w in EMULATOR)


def run(exe, args, cwd, answers=""):
    data = answers if isinstance(answers, bytes) else answers.encode()
    proc = subprocess.run(EMULATOR + [exe, *args], input=data, cwd=cwd,
                          capture_output=True, timeout=300)
    clean = lambda b: b.decode("utf-8", "replace").replace("\r\n", "\n")
    return proc.returncode, clean(proc.stdout), clean(proc.stderr)


def field(report, name):
    """The text after 'name: ' on the report line that starts with it."""
    for line in report.splitlines():
        if line.startswith(name + ":") or line.startswith(name + " ("):
            return line.split(": ", 1)[1]
    raise AssertionError(f"no {name!r} line in:\n{report}")


def tsv_counts(text):
    rows = text.splitlines()
    assert rows[0] == "level\tcount", rows[0]
    return [int(r.split("\t")[1]) for r in rows[1:]]


class RawhistTest(ScratchFolderTestCase):
    def test_reports_on_images_with_known_histograms(self):
        outliers = bytes([0] * 4 + [10] + [100] * 990 + [200] + [255] * 4)
        rows = [
            # image, line length, expected Image, Levels and Suggested bounds
            (b"", 4, "4 pixels per line x 0 full lines = 0 pixels (0 trailing bytes ignored)",
             "none (no full line)", None),
            # One level: no bounds to suggest.
            (bytes([7] * 9), 4,
             "4 pixels per line x 2 full lines = 8 pixels (1 trailing byte ignored)",
             "min 7  max 7  mean 7.00  median 7",
             "none (all pixels at level 7: any stretch gives a flat image)"),
            # Singular words for 1.
            (bytes([3, 200]), 1, "1 pixel per line x 2 full lines = 2 pixels (0 trailing bytes ignored)",
             "min 3  max 200  mean 101.50  median 3", "3 200"),
            (bytes([3, 200, 5]), 2, "2 pixels per line x 1 full line = 2 pixels (1 trailing byte ignored)",
             "min 3  max 200  mean 101.50  median 3", "3 200"),
            (bytes([3]), 1, "1 pixel per line x 1 full line = 1 pixel (0 trailing bytes ignored)",
             "min 3  max 3  mean 3.00  median 3",
             "none (all pixels at level 3: any stretch gives a flat image)"),
            (bytes([0, 255, 0, 255]), 2,
             "2 pixels per line x 2 full lines = 4 pixels (0 trailing bytes ignored)",
             "min 0  max 255  mean 127.50  median 0", "0 255"),
            (outliers, 100,
             "100 pixels per line x 10 full lines = 1000 pixels (0 trailing bytes ignored)",
             "min 0  max 255  mean 100.23  median 100", "10 200"),
            # A line length of 0: 10,000 empty lines, and every byte ignored.
            (bytes(10), 0,
             "0 pixels per line x 10000 full lines = 0 pixels (10 trailing bytes ignored)",
             "none (lines of 0 pixels)", None),
            # Only the first 10,000 lines count: the 255s beyond them do not.
            (bytes([9] * 20000) + bytes([255] * 11), 2,
             "2 pixels per line x 10000 full lines = 20000 pixels (11 trailing bytes ignored)",
             "min 9  max 9  mean 9.00  median 9",
             "none (all pixels at level 9: any stretch gives a flat image)"),
        ]
        for data, length, image, levels, bounds in rows:
            with self.subTest(size=len(data), length=length):
                self.write("img.raw", data)
                status, out, err = run(RAWHIST, ["img.raw", str(length)], self.dir)
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(field(out, "Image"), image)
                self.assertEqual(field(out, "Levels"), levels)
                if bounds is None:
                    self.assertNotIn("Suggested bounds", out)
                else:
                    self.assertEqual(field(out, "Suggested bounds"), bounds)

    def test_clip_bins_and_tsv(self):
        self.write("img.raw", bytes([0] * 4 + [10] + [100] * 990 + [200] + [255] * 4))
        status, out, _ = run(RAWHIST, ["--clip", "0", "--bins=2", "img.raw", "1000"], self.dir)
        self.assertEqual(status, 0)
        self.assertEqual(field(out, "Suggested bounds"), "0 255")
        self.assertIn("    0-127   99.50% |#", out)
        self.assertIn("  128-255    0.50% |#\n", out)
        status, out, _ = run(RAWHIST, ["--format=tsv", "img.raw", "1000"], self.dir)
        counts = tsv_counts(out)
        self.assertEqual((counts[0], counts[10], counts[100], counts[200], counts[255]),
                         (4, 1, 990, 1, 4))
        self.assertEqual(sum(counts), 1000)

    def test_print_bounds_writes_only_the_suggested_bounds(self):
        sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sample",
                              "sample.raw")
        self.assertEqual(run(RAWHIST, ["--print-bounds", sample, "256"], self.dir), (0, "108 130\n", ""))
        self.assertEqual(run(RAWHIST, ["--print-bounds", "--clip", "5", sample, "256"], self.dir),
                         (0, "110 125\n", ""))
        # Where every pixel would become 1, nothing is suggested, and the
        # failure says why.
        self.write("flat.raw", bytes([65] * 100))
        self.write("peak.raw", bytes([10] + [132] * 98 + [200]))
        rows = [
            (["flat.raw", "10"], "all pixels at level 65: any stretch gives a flat image"),
            (["--clip", "50", "peak.raw", "10"],
             "the clip leaves only level 132, and equal bounds make every pixel 1: try a smaller "
             "--clip"),
            (["peak.raw", "1000"], "no pixels"),
        ]
        for args, why in rows:
            with self.subTest(args=args):
                status, out, err = run(RAWHIST, ["--print-bounds", *args], self.dir)
                self.assertEqual((status, out), (1, ""))
                self.assertEqual(err, f"rawhist: {args[-2]}: no bounds to suggest: {why}\n")
        status, out, _ = run(RAWHIST, ["--clip", "50", "peak.raw", "10"], self.dir)
        self.assertEqual(field(out, "Suggested bounds"),
                         "none (the clip leaves only level 132, and equal bounds make every pixel 1: "
                         "try a smaller --clip)")

    def test_clip_is_shown_as_given_in_every_form_the_report_can_print(self):
        self.write("img.raw", bytes([0] * 4 + [10] + [100] * 990 + [200] + [255] * 4))
        for clip, bounds in (("-0", "0 255"), ("1e-5", "0 255"), ("0.4", "0 255"), ("5E-1", "10 200"),
                             ("50", "100 100")):
            with self.subTest(clip=clip):
                status, out, _ = run(RAWHIST, ["--clip", clip, "img.raw", "1000"], self.dir)
                self.assertEqual(status, 0)
                line = f"Suggested bounds ({clip}% clipped at each end): "
                self.assertIn(line, out)
                if bounds != "100 100":
                    self.assertIn(line + bounds + "\n", out)
        for clip in ("0x1", "inf", "nan", "1e", "e5", "-1", "--5", "1e3", ""):
            with self.subTest(clip=clip):
                self.assertEqual(run(RAWHIST, ["--clip=" + clip, "img.raw", "1000"], self.dir),
                                 (2, "", f"rawhist: --clip: '{clip}' is not a number from 0 to 50\n"
                                  if clip else "rawhist: --clip: '' is not a number from 0 to 50\n"))

    def test_a_clip_gives_the_rank_its_digits_give(self):
        # Ten pixels, levels 0 to 9: p% clips ceil(p / 10) of them at each
        # end, however little p lies above a whole number of them.
        self.write("ten.raw", bytes(range(10)))
        rows = [("10", "0 9"), ("10.0000000001", "1 8"), ("30", "2 7"), ("3e1", "2 7"),
                ("30.000000000000004", "3 6"), ("29.99999999999999999", "2 7"),
                ("300000000000000040000e-19", "3 6"), ("1e-17", "0 9"),
                ("49.99999999999999999", "4 5")]
        for clip, bounds in rows:
            with self.subTest(clip=clip):
                self.assertEqual(run(RAWHIST, ["--print-bounds", "--clip", clip, "ten.raw", "1"],
                                     self.dir), (0, bounds + "\n", ""))
        self.assertEqual(run(RAWHIST, ["--print-bounds", "--clip", "1e-18", "ten.raw", "1"],
                             self.dir),
                         (2, "", "rawhist: --clip: '1e-18' has more than 17 decimal places\n"))

    @unittest.skipUnless(POSIX_HOST, "needs POSIX pipes and file size limits")
    def test_a_reader_that_has_gone_or_a_size_limit_is_a_failed_write(self):
        # As any other failed write: a message and status 1, not a silent
        # death by SIGPIPE or SIGXFSZ.
        sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sample",
                              "sample.raw")
        read_end, write_end = os.pipe()
        os.close(read_end)
        self.addCleanup(os.close, write_end)
        rows = [("a pipe nobody reads", None, "Broken pipe"),
                ("a file over the size limit", 4, "File too large")]
        for name, limit, why in rows:
            for args in (["--print-bounds", sample, "256"], [sample, "256"]):
                with self.subTest(name, args=args), open(self.path("out.txt"), "wb") as file:
                    def limited():
                        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                        if limit is not None:
                            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
                    proc = subprocess.run(EMULATOR + [RAWHIST, *args],
                                          stdout=write_end if limit is None else file,
                                          stderr=subprocess.PIPE, timeout=300, preexec_fn=limited)
                    self.assertEqual((proc.returncode, proc.stderr.decode()),
                                     (1, f"rawhist: standard output: {why}\n"))

    def test_stretch_bounds_attached_with_a_comma(self):
        self.write("img.raw", bytes(range(256)))
        self.assertEqual(run(RAWHIST, ["--stretch=50,-20", "img.raw", "16"], self.dir),
                         run(RAWHIST, ["--stretch", "50", "-20", "img.raw", "16"], self.dir))
        self.assertEqual(run(RAWHIST, ["--stretch=5", "img.raw", "16"], self.dir),
                         (2, "", "rawhist: --stretch: takes LOW and HIGH as two words "
                                 "(--stretch LOW HIGH) or as --stretch=LOW,HIGH\n"))

    def test_preview_of_an_image_without_a_full_line_or_of_one_column(self):
        self.write("short.raw", bytes(5))
        status, out, _ = run(RAWHIST, ["--preview", "short.raw", "8"], self.dir)
        self.assertEqual(status, 0)
        self.assertTrue(out.endswith("Preview: none (no full line)\n"), out)
        self.write("column.raw", bytes([0, 255]))
        status, out, _ = run(RAWHIST, ["--preview", "column.raw", "1"], self.dir)
        self.assertTrue(out.endswith("Preview (1 character wide, ascii):\n+\n"), out)

    def test_stretch_matches_what_rawstretch_writes(self):
        data = bytes((i * 37 + i // 300) % 256 for i in range(64 * 300)) + b"\x01\x02"
        self.write("img.raw", data)
        for low, high in [(50, 100), (200, 30), (0, 255), (-2147483648, 2147483647)]:
            with self.subTest(low=low, high=high):
                status, _, err = run(RAWSTRETCH, [], self.dir,
                                     answers=f"img.raw 64 out.raw {low} {high}\n")
                self.assertEqual((status, err), (0, ""))
                _, written, _ = run(RAWHIST, ["--format=tsv", "out.raw", "64"], self.dir)
                status, predicted, _ = run(
                    RAWHIST, ["--format", "tsv", "--stretch", str(low), str(high), "img.raw", "64"],
                    self.dir)
                self.assertEqual(status, 0)
                self.assertEqual(tsv_counts(predicted), tsv_counts(written))
                _, text, _ = run(RAWHIST, ["--stretch", str(low), str(high), "img.raw", "64"],
                                 self.dir)
                self.assertIn(f"Levels as rawstretch writes them with bounds {low} {high}:", text)

    @unittest.skipUnless(POSIX_HOST, "needs pipes and /proc")
    def test_same_numbers_from_a_file_a_pipe_and_a_file_that_misreports_its_size(self):
        # /proc files report size 0, /sys files a page they do not hold.
        misreporting = [(name, length) for name, length in
                        (("/proc/version", 10), ("/sys/devices/system/cpu/possible", 3))
                        if os.path.exists(name)]
        contents = {}
        for name, _ in misreporting:
            with open(name, "rb") as f:
                contents[name] = f.read()
        cases = [
            (bytes((i * 97 + i // 7) % 256 for i in range(10500)), 1),  # beyond the line cap
            (bytes((i * 97) % 256 for i in range(300001 * 2 + 5)), 300001),  # longer than a block
            (bytes(range(256)) * 3 + b"xy", 0),
        ] + [(contents[name], length, name) for name, length in misreporting]
        for data, length, *misreported in cases:
            with self.subTest(size=len(data), length=length):
                self.write("img.raw", data)
                _, from_file, _ = run(RAWHIST, ["img.raw", str(length)], self.dir)
                status, from_pipe, err = run(RAWHIST, ["/dev/stdin", str(length)], self.dir,
                                             answers=data)
                self.assertEqual((status, err), (0, ""))
                beyond_cap = length == 0 or len(data) // length > 10000
                if beyond_cap:
                    # A pipe is not counted past the lines used: it may never end.
                    self.assertIn("(the input had not ended after the lines used: the rest was "
                                  "not counted)", field(from_pipe, "Image"))
                    from_pipe = from_pipe.replace(field(from_pipe, "Image"),
                                                  field(from_file, "Image"))
                self.assertEqual(from_pipe.split("\n", 1)[1], from_file.split("\n", 1)[1])
                for name in misreported:
                    status, direct, err = run(RAWHIST, [name, str(length)], self.dir)
                    self.assertEqual((status, err), (0, ""))
                    self.assertEqual(direct.split("\n", 1)[1], from_file.split("\n", 1)[1])
                lines = 10000 if length == 0 else min(len(data) // length, 10000)
                ignored = len(data) - lines * length
                words = "trailing byte" if ignored == 1 else "trailing bytes"
                self.assertIn(f"({ignored} {words} ignored)", from_file)

    @unittest.skipUnless(POSIX_HOST, "needs /dev/zero and pipes")
    def test_endless_inputs_end_at_the_line_cap(self):
        rows = [
            (["/dev/zero", "1"], None, "1 pixel per line x 10000 full lines = 10000 pixels"),
            (["/dev/zero", "0"], None, "0 pixels per line x 10000 full lines = 0 pixels"),
            (["/dev/urandom", "10"], None, "10 pixels per line x 10000 full lines"),
            (["--preview=ascii", "--no-report", "/dev/zero", "10"], None, None),
            (["/dev/stdin", "10"], "yes", "10 pixels per line x 10000 full lines"),
        ]
        for args, feeder, image in rows:
            with self.subTest(args=args):
                stdin = None
                if feeder:
                    feed = subprocess.Popen([feeder], stdout=subprocess.PIPE)
                    stdin = feed.stdout
                try:
                    proc = subprocess.run(EMULATOR + [RAWHIST, *args], stdin=stdin,
                                          capture_output=True, cwd=self.dir, timeout=120)
                finally:
                    if feeder:
                        feed.kill()
                        feed.wait()
                        feed.stdout.close()
                self.assertEqual((proc.returncode, proc.stderr), (0, b""))
                out = proc.stdout.decode()
                if image:
                    self.assertIn(image, field(out, "Image"))
                    self.assertIn("the rest was not counted", field(out, "Image"))

    @unittest.skipUnless(POSIX_HOST, "needs a named pipe")
    def test_standard_input_from_a_named_pipe_whose_writer_has_gone(self):
        # Opening the named pipe again would wait for a writer for ever.
        fifo = self.path("fifo")
        os.mkfifo(fifo)
        sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sample",
                              "sample.raw")
        with open(sample, "rb") as f:
            image = f.read()
        for name in ("/dev/stdin", "fifo"):
            with self.subTest(name=name):
                # The whole image is in the pipe, and its writer gone,
                # before rawhist starts.
                reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
                fcntl.fcntl(reader, fcntl.F_SETPIPE_SZ, 2 * len(image))
                with open(fifo, "wb") as writer:
                    writer.write(image)
                os.set_blocking(reader, True)
                with os.fdopen(reader, "rb") as stdin:
                    proc = subprocess.run(EMULATOR + [RAWHIST, "--print-bounds", name, "256"],
                                          stdin=stdin, capture_output=True, cwd=self.dir,
                                          timeout=120)
                self.assertEqual((proc.returncode, proc.stdout, proc.stderr),
                                 (0, b"108 130\n", b""))

    @unittest.skipUnless(POSIX_HOST, "needs pipes")
    def test_a_paused_pipe_does_not_hold_the_report(self):
        # Exactly the lines used have come, and the writer keeps the pipe
        # open: whether more will come is unknown, and the report must not
        # wait to find out.
        proc = subprocess.Popen(EMULATOR + [RAWHIST, "/dev/stdin", "1"], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.dir)
        try:
            proc.stdin.write(bytes(10000))
            proc.stdin.flush()
            status = proc.wait(timeout=60)
            out = proc.stdout.read().decode()
            err = proc.stderr.read().decode()
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            for stream in (proc.stdin, proc.stdout, proc.stderr):
                stream.close()
        self.assertEqual((status, err), (0, ""))
        self.assertIn("the rest was not counted", field(out, "Image"))

    def test_bytes_past_4_gib_are_skipped_by_the_size_and_counted(self):
        # Offsets beyond 32 bits, for the 32-bit builds: the rest of a sparse
        # file is skipped by its size, and counted exactly.
        size = 5 * 2**30 + 3
        with open(os.path.join(self.dir, "big.raw"), "wb") as f:
            f.write(bytes([7]) * 10)
            f.truncate(size)
        status, out, err = run(RAWHIST, ["big.raw", "1"], self.dir)
        self.assertEqual((status, err), (0, ""))
        self.assertEqual(field(out, "Image"), "1 pixel per line x 10000 full lines = 10000 pixels "
                                              f"({size - 10000} trailing bytes ignored)")
        self.assertEqual(field(out, "Levels"), "min 0  max 7  mean 0.01  median 0")

    @unittest.skipUnless(POSIX_HOST, "names with control bytes")
    def test_names_are_shown_safely(self):
        rows = [("plain-name_1.raw", "plain-name_1.raw"), ("a b.raw", "'a b.raw'"),
                ("ünï.raw", "ünï.raw"), ("x\x1b]0;owned\x07.raw", "'x'$'\\033'']0;owned'$'\\a''.raw'"),
                # A no-break space would read as a plain one.
                ("a\u00a0b.raw", "'a'$'\\302\\240''b.raw'")]
        for name, shown in rows:
            with self.subTest(name=name):
                self.write(name, bytes(8))
                status, out, _ = run(RAWHIST, [name, "4"], self.dir)
                self.assertEqual(status, 0)
                self.assertEqual(out.splitlines()[0], "File: " + shown)
        status, _, err = run(RAWHIST, ["gone\x1b[2J.raw", "4"], self.dir)
        self.assertEqual(err, "rawhist: cannot open input file 'gone'$'\\033''[2J.raw': "
                              "No such file or directory\n")

    def test_names_in_any_language(self):
        for name in ("bild-ü.raw", "снимок.raw", "画像.raw", "scan-😀.raw"):
            with self.subTest(name=name):
                self.write(name, bytes([5] * 8))
                status, out, err = run(RAWHIST, [name, "4"], self.dir)
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(out.splitlines()[0], "File: " + name)
                self.assertEqual(field(out, "Levels"), "min 5  max 5  mean 5.00  median 5")
                status, _, err = run(RAWHIST, ["fehlt-" + name, "4"], self.dir)
                self.assertEqual(status, 1)
                self.assertEqual(err, f"rawhist: cannot open input file 'fehlt-{name}': "
                                      "No such file or directory\n")

    def halves(self):
        """32 x 8 pixels: the left half 0, the right half 255."""
        self.write("halves.raw", (bytes(16) + bytes([255] * 16)) * 8)

    def test_preview_shows_the_image_and_the_stretch(self):
        self.halves()
        cell = "\x1b[38;2;{0};{0};{0}m\x1b[48;2;{0};{0};{0}m\u2580"
        for args, dark, light in ((["halves.raw"], 0, 255),
                                  (["--stretch", "0", "255", "halves.raw"], 1, 254)):
            with self.subTest(args=args):
                status, out, err = run(RAWHIST, ["--preview=truecolor", "--width", "16",
                                                 "--no-report", *args, "32"], self.dir)
                self.assertEqual((status, err), (0, ""))
                row = cell.format(dark) * 8 + cell.format(light) * 8 + "\x1b[0m\n"
                self.assertEqual(out, row * 2)
        # With the report, after it; not a terminal, so plain characters.
        status, out, _ = run(RAWHIST, ["--preview", "--width=16", "halves.raw", "32"], self.dir)
        self.assertEqual(status, 0)
        report, picture = out.split("Preview (16 characters wide, ascii):\n")
        self.assertIn("Image: 32 pixels per line x 8 full lines", report)
        self.assertEqual(picture, ("        " + "@" * 8 + "\n") * 2)

    def test_a_protocol_named_writes_characters_into_a_file(self):
        # The escapes are for a terminal to act on: a file or a pipe gets
        # the same characters as with no protocol named.
        self.halves()
        status, plain, err = run(RAWHIST, ["--preview", "--width=16", "halves.raw", "32"], self.dir)
        self.assertEqual((status, err), (0, ""))
        for protocol in ("kitty", "iterm", "sixel"):
            with self.subTest(protocol=protocol):
                status, out, err = run(RAWHIST, ["--preview", "--graphics=" + protocol,
                                                 "--width=16", "halves.raw", "32"], self.dir)
                self.assertEqual((status, err), (0, ""))
                self.assertEqual(out, plain)
                self.assertNotIn("\x1b", out)

    @unittest.skipUnless(POSIX_HOST, "needs a POSIX terminal")
    def test_preview_mode_follows_the_terminal(self):
        import pty
        self.halves()
        rows = [({"COLORTERM": "truecolor"}, "\x1b[38;2;0;0;0m"), ({"COLORTERM": "24bit"}, "\x1b[38;2;0;0;0m"),
                ({}, "\x1b[38;5;16m"), ({"COLORTERM": "truecolor", "NO_COLOR": "1"}, "        @"),
                ({"COLORTERM": "truecolor", "NO_COLOR": ""}, "\x1b[38;2;0;0;0m"),
                ({"COLORTERM": "truecolor", "TERM": "dumb"}, "        @")]
        for extra, start in rows:
            with self.subTest(env=extra):
                env = {k: v for k, v in os.environ.items() if k not in ("COLORTERM", "NO_COLOR")}
                env["TERM"] = "xterm"
                env.update(extra)
                master, slave = pty.openpty()
                proc = subprocess.Popen(EMULATOR + [RAWHIST, "--preview", "--no-report", "--width", "16",
                                                    "halves.raw", "32"],
                                        stdout=slave, stderr=subprocess.PIPE, cwd=self.dir, env=env)
                os.close(slave)
                seen = b""
                while True:
                    try:
                        chunk = os.read(master, 4096)
                    except OSError:
                        break  # the terminal closed with the program
                    if not chunk:
                        break
                    seen += chunk
                os.close(master)
                self.assertEqual(proc.wait(timeout=60), 0)
                proc.stderr.close()
                self.assertTrue(seen.decode().startswith(start), seen)

    def on_terminal(self, args, stdin=None, tmpdir=None):
        """rawhist's status and what it writes on a pseudo-terminal of 80 x
        24 named as kitty, inside tmux so that nothing is asked of it, read
        with a deadline."""
        import select

        from harness import pty_terminal
        master, slave = pty_terminal.open_terminal(24, 80)
        env = {k: v for k, v in os.environ.items() if k not in ("COLORTERM", "NO_COLOR")}
        env.update(TERM="xterm-kitty", TMUX="/tmp/none,1,0", TMPDIR=tmpdir)
        proc = subprocess.Popen(EMULATOR + [RAWHIST, *args], stdin=stdin, stdout=slave,
                                stderr=subprocess.PIPE, cwd=self.dir, env=env)
        os.close(slave)
        seen, deadline = b"", time.monotonic() + 120
        try:
            while True:
                left = deadline - time.monotonic()
                if left <= 0:
                    proc.kill()
                    self.fail("rawhist did not end within 120 s")
                if not select.select([master], [], [], left)[0]:
                    continue
                try:
                    chunk = os.read(master, 1 << 16)
                except OSError:
                    break  # the terminal closed with the program
                if not chunk:
                    break
                seen += chunk
        finally:
            os.close(master)
            status = proc.wait(timeout=60)
            err = proc.stderr.read()
            proc.stderr.close()
        self.assertEqual(err, b"")
        return status, seen

    @unittest.skipUnless(POSIX_HOST, "needs a POSIX terminal")
    def test_a_pipe_too_large_to_hold_shows_the_picture_a_file_does(self):
        # 4096 x 8200 pixels, 33.6 MB: past the 32 MiB held in memory, in
        # bands of three lines of 60 and 127, so that each screen row mixes
        # levels the stretch clips and keeps. The file is read again for
        # the picture; the pipe, from its temporary copy: the same bytes
        # on the terminal, and nothing left in the temporary folder.
        with open(self.path("large.raw"), "wb") as f:
            for y in range(8200):
                f.write(bytes([60 if (y // 3) % 2 == 0 else 127]) * 4096)
        args = ["--preview", "--graphics=kitty", "--stretch", "100", "140"]
        spool = self.path("spool")
        os.mkdir(spool)
        status, from_file = self.on_terminal(["--no-report", *args, "large.raw", "4096"],
                                             tmpdir=spool)
        self.assertEqual(status, 0)
        self.assertIn(b"\x1b_G", from_file)

        def piped(tmpdir, report=False):
            cat = subprocess.Popen(["cat", self.path("large.raw")], stdout=subprocess.PIPE)
            try:
                return self.on_terminal(([] if report else ["--no-report"]) + args
                                        + ["/dev/stdin", "4096"], cat.stdout, tmpdir)
            finally:
                cat.stdout.close()
                cat.wait(timeout=60)
        self.assertEqual(piped(spool), (0, from_file))
        self.assertEqual(os.listdir(spool), [])
        # No folder for the copy: the half blocks, the heading saying why.
        missing = self.path("missing")
        status, shown = piped(missing, report=True)
        self.assertEqual(status, 0)
        self.assertNotIn(b"\x1b_G", shown)
        self.assertIn("\u2580".encode(), shown)
        self.assertIn(("; not in pixels: cannot create a temporary file in '%s': "
                       "No such file or directory):" % missing).encode(), shown)

    def test_help_and_version(self):
        status, out, err = run(RAWHIST, ["--help"], self.dir)
        self.assertEqual((status, err), (0, ""))
        self.assertTrue(out.startswith("Usage: rawhist [options] FILE LINE_LENGTH\n"))
        status, out, _ = run(RAWHIST, ["--version"], self.dir)
        self.assertEqual(status, 0)
        # The chosen kernel is the fastest available one, listed last.
        match = re.fullmatch(r"rawhist \d+\.\d+\.\d+\nmap kernel: (\w+) \(available: ([\w ]+)\)\n", out)
        self.assertIsNotNone(match, out)
        available = match.group(2).split()
        self.assertEqual((available[0], available[-1]), ("scalar", match.group(1)))

    def test_bad_arguments_and_files(self):
        self.write("img.raw", bytes(10))
        os.mkdir(os.path.join(self.dir, "folder"))
        usage = "usage: rawhist [options] FILE LINE_LENGTH (see --help)"
        rows = [
            ([], 2, usage),
            (["img.raw"], 2, usage),
            (["img.raw", "4", "5"], 2, usage),
            (["img.raw", "-1"], 2, "line length: '-1' is not a whole number from 0 to 2147483647"),
            (["img.raw", "4x"], 2, "line length: '4x' is not a whole number from 0 to 2147483647"),
            (["--bins", "0", "img.raw", "4"], 2, "--bins: '0' is not a whole number from 1 to 256"),
            (["--bins=257", "img.raw", "4"], 2, "--bins: '257' is not a whole number from 1 to 256"),
            (["--clip", "51", "img.raw", "4"], 2, "--clip: '51' is not a number from 0 to 50"),
            (["--clip=nan", "img.raw", "4"], 2, "--clip: 'nan' is not a number from 0 to 50"),
            (["--clip"], 2, "--clip: needs a value"),
            (["--format=xml", "img.raw", "4"], 2, "--format: 'xml' is not text or tsv"),
            (["--stretch", "1", "img.raw"], 2,
             "--stretch: 'img.raw' is not a whole number from -2147483648 to 2147483647"),
            (["--stretch", "1"], 2, "--stretch: needs two values, LOW and HIGH"),
            (["--frobnicate", "img.raw", "4"], 2, "'--frobnicate': unknown option (see --help)"),
            (["--preview=16", "img.raw", "4"], 2, "--preview: '16' is not truecolor, 256 or ascii"),
            (["--preview", "--graphics=svg", "img.raw", "4"], 2,
             "--graphics: 'svg' is not auto, kitty, iterm, sixel, blocks or ascii"),
            (["--graphics=kitty", "img.raw", "4"], 2, "--graphics: needs --preview or --tune"),
            (["--preview=256", "--graphics=ascii", "img.raw", "4"], 2,
             "--graphics=ascii: cannot be combined with --preview=256"),
            (["--tune", "--preview=ascii", "--graphics", "blocks", "img.raw", "4"], 2,
             "--graphics=blocks: cannot be combined with --preview=ascii"),
            (["--preview", "--width", "7", "img.raw", "4"], 2,
             "--width: '7' is not a whole number from 8 to 10000"),
            (["--preview", "--width=wide", "img.raw", "4"], 2,
             "--width: 'wide' is not a whole number from 8 to 10000"),
            (["--preview", "--height", "0", "img.raw", "4"], 2,
             "--height: '0' is not a whole number from 1 to 10000"),
            (["--no-report", "img.raw", "4"], 2, "--no-report: needs --preview"),
            (["--preview", "--format=tsv", "img.raw", "4"], 2,
             "--preview: cannot be combined with --format=tsv"),
            (["--stretch=1,x", "img.raw", "4"], 2,
             "--stretch: 'x' is not a whole number from -2147483648 to 2147483647"),
            (["--print-bounds", "--preview", "img.raw", "4"], 2,
             "--print-bounds: cannot be combined with --preview"),
            (["--print-bounds", "--stretch", "1", "2", "img.raw", "4"], 2,
             "--print-bounds: cannot be combined with --stretch"),
            (["--print-bounds", "--format=tsv", "img.raw", "4"], 2,
             "--print-bounds: cannot be combined with --format=tsv"),
            (["--tune", "--print-bounds", "img.raw", "4"], 2,
             "--tune: cannot be combined with --print-bounds"),
            (["--tune", "--no-report", "img.raw", "4"], 2,
             "--tune: cannot be combined with --no-report"),
            (["--tune", "--stretch", "-256", "20", "img.raw", "4"], 2,
             "--stretch: with --tune, bounds from -255 to 510 ('-256' is not)"),
            (["--tune", "img.raw", "0"], 2, "--tune: needs lines of 1 pixel or more"),
            (["missing.raw", "4"], 1,
             "cannot open input file 'missing.raw': No such file or directory"),
            (["folder", "4"], 1, "cannot open input file 'folder': Is a directory"),
        ]
        for args, expected_status, message in rows:
            with self.subTest(args=args):
                status, out, err = run(RAWHIST, args, self.dir)
                self.assertEqual(status, expected_status, err)
                self.assertEqual(err, f"rawhist: {message}\n")
                self.assertEqual(out, "")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    RAWHIST = os.path.abspath(sys.argv.pop(1))
    RAWSTRETCH = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
