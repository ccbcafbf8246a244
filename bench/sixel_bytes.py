#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The bytes of rawhist's sixel picture against img2sixel's for the same
picture at the same size, and how many pixels of each decode to the greys
rawhist shows.

Usage: sixel_bytes.py RAWHIST IMAGE LINE_LENGTH [--cells COLUMNSxROWS ...]

rawhist --preview --graphics=sixel --no-report runs in a pseudo-terminal
that this script plays as xterm with 256 colour registers and cells of
10 x 20 pixels, COLUMNS x ROWS + 2 cells (the preview takes ROWS lines); its
picture (ESC P to ESC \\) is decoded by ImageMagick (`convert`) to a PNG,
which img2sixel (libsixel-bin) encodes in its default way. Also shown: the
grey picture's size under `xz -9e`, as a rough floor for any encoding of
those exact greys. Needs convert, img2sixel and xz on PATH.
"""
import argparse
import fcntl
import os
import pty
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

CELL_WIDTH, CELL_HEIGHT = 10, 20
DEADLINE = 120  # seconds for the whole preview, on a loaded machine


def controlling_terminal():
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


def preview_sixel(rawhist, image, line, columns, rows):
    """rawhist's sixel picture, ESC P to ESC \\ included."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ,
                struct.pack("HHHH", rows, columns, columns * CELL_WIDTH, rows * CELL_HEIGHT))
    env = {k: v for k, v in os.environ.items()
           if k not in ("TMUX", "STY", "TERM_PROGRAM", "KITTY_WINDOW_ID", "NO_COLOR")}
    env["TERM"] = "xterm-256color"
    proc = subprocess.Popen([rawhist, "--preview", "--graphics=sixel", "--no-report", image,
                             str(line)], stdin=slave, stdout=slave, stderr=subprocess.DEVNULL,
                            env=env, preexec_fn=controlling_terminal)
    # What xterm as a VT340 with 256 registers answers to the queries.
    replies = (b"\x1b[?1;0;256S\x1b[?2;3;0S\x1b[6;%d;%dt\x1b[4;%d;%dt\x1bP>|XTerm(379)\x1b\\"
               b"\x1b[?63;1;2;4;6;9;15;22c" % (CELL_HEIGHT, CELL_WIDTH, rows * CELL_HEIGHT,
                                                columns * CELL_WIDTH))
    shown, replied = b"", False
    deadline = time.monotonic() + DEADLINE
    try:
        while True:
            if time.monotonic() > deadline:
                raise SystemExit(f"sixel_bytes: no end of the preview in {DEADLINE} s")
            if select.select([master], [], [], 0.1)[0]:
                try:
                    chunk = os.read(master, 1 << 20)
                except OSError:  # the preview has ended and closed the terminal
                    break
                shown += chunk
                if not replied and b"\x1b[c" in shown:
                    os.write(master, replies)
                    replied = True
            elif proc.poll() is not None:
                break
    finally:
        if proc.poll() is None:
            proc.kill()
        proc.wait()
        os.close(master)
        os.close(slave)
    start = shown.find(b"\x1bP0;")
    if start < 0:
        raise SystemExit("sixel_bytes: rawhist drew no sixel picture")
    return shown[start:shown.index(b"\x1b\\", start) + 2]


def greys(path, folder, name):
    """The 8-bit greys of a picture ImageMagick reads, and its size."""
    raw = os.path.join(folder, name + ".gray")
    subprocess.run(["convert", path, "-colorspace", "Gray", "-depth", "8", "gray:" + raw],
                   check=True)
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    with open(raw, "rb") as f:
        return f.read(), (int(size[0]), int(size[1]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("rawhist")
    parser.add_argument("image")
    parser.add_argument("line", type=int)
    parser.add_argument("--cells", nargs="*", default=["80x40", "160x60"])
    args = parser.parse_args()
    print("| cells | picture | greys | rawhist | img2sixel | img2sixel's pixels off "
          "| xz -9e of the greys |")
    print("|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        for cells in args.cells:
            columns, rows = (int(n) for n in cells.split("x"))
            ours = preview_sixel(args.rawhist, args.image, args.line, columns, rows + 2)
            ours_path = os.path.join(folder, "ours.six")
            with open(ours_path, "wb") as f:
                f.write(ours)
            png = os.path.join(folder, "ours.png")
            subprocess.run(["convert", ours_path, png], check=True)
            ours_greys, size = greys(png, folder, "ours")
            theirs = subprocess.run(["img2sixel", png], check=True, capture_output=True).stdout
            theirs_path = os.path.join(folder, "theirs.six")
            with open(theirs_path, "wb") as f:
                f.write(theirs)
            theirs_greys, theirs_size = greys(theirs_path, folder, "theirs")
            off = (f"{sum(a != b for a, b in zip(ours_greys, theirs_greys)):,}"
                   if theirs_size == size else "another size")
            xz = subprocess.run(["xz", "-9e", "-c"], input=ours_greys, check=True,
                                capture_output=True).stdout
            print(f"| {cells} | {size[0]} x {size[1]} | {len(set(ours_greys))} | {len(ours):,} "
                  f"| {len(theirs):,} | {off} | {len(xz):,} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
