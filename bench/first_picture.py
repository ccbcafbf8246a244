#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The time to the first picture in the terminal's own pixels of rawhist
--tune (kitty graphics named, in a 200 x 60 pseudo-terminal whose cells are
taken as 10 x 20 pixels: no terminal is asked, TMUX being set) against the
time of rawhist --print-bounds on the same file in the same rounds, and the
peak memory of each; with --baseline, another build's beside it, the two in
turn each round.

Usage: first_picture.py PATH_TO_RAWHIST [--image IMAGE LINE_LENGTH | --make WIDTH LINES]
                        [--baseline OTHER_RAWHIST] [--rounds N]
(needs GNU time, /usr/bin/time). Without --image, a scan (smooth waves and
noise) is made on /dev/shm where it exists, so that the disk does not
decide: 6000 x 6000 (36 MB, past the 32 MiB held in memory), or WIDTH x
LINES with --make (32768 10000: 327 MB, the large image of the notes).
"""
import argparse
import fcntl
import os
import pty
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

SCREEN = (60, 200)  # rows, columns
KITTY_IMAGE = b"\x1b_G"


def timed(command, folder):
    return ["/usr/bin/time", "-f", "%M", "-o", os.path.join(folder, "peak"), *command]


def peak(folder):
    with open(os.path.join(folder, "peak")) as f:
        return int(f.read().split()[-1])


def print_bounds(rawhist, image, length, folder):
    start = time.monotonic()
    subprocess.run(timed([rawhist, "--print-bounds", image, length], folder),
                   stdout=subprocess.DEVNULL, check=True, timeout=300)
    return time.monotonic() - start, peak(folder)


def first_picture(rawhist, image, length, folder):
    """Starts --tune, waits for the first kitty image, then times three
    redraws after keys that move the high bound (the time from the key to
    the picture's first bytes), then q."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", *SCREEN, 0, 0))

    def controlling_terminal():
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

    env = dict(os.environ, TERM="xterm-kitty", TMUX="/tmp/none,1,0")
    start = time.monotonic()
    proc = subprocess.Popen(timed([rawhist, "--tune", "--graphics=kitty", image, length], folder),
                            stdin=slave, stdout=subprocess.DEVNULL, pass_fds=[slave],
                            preexec_fn=controlling_terminal, env=env)
    deadline = start + 300

    def next_picture():
        """The time the picture's first bytes came: the frame is made whole
        before it is written. The rest of it is read before the next key."""
        seen = b""
        while KITTY_IMAGE not in seen:
            if time.monotonic() > deadline:
                proc.kill()
                sys.exit("no picture from rawhist --tune in 300 s")
            if select.select([master], [], [], 0.5)[0]:
                seen = seen[-2:] + os.read(master, 1 << 16)
        came = time.monotonic()
        while select.select([master], [], [], 0.2)[0]:
            os.read(master, 1 << 16)
        return came

    shown = next_picture() - start
    redraws = []
    for key in (b"\x1b[C", b"\x1b[D", b"\x1b[C"):  # the high bound up, down, up
        pressed = time.monotonic()
        os.write(master, key)
        redraws.append(next_picture() - pressed)
    os.write(master, b"q")
    while proc.poll() is None:  # drain, so that it never waits on a full terminal
        if select.select([master], [], [], 0.1)[0]:
            os.read(master, 1 << 16)
    os.close(master)
    os.close(slave)
    return shown, statistics.median(redraws), peak(folder)


def measure(rawhist, image, length, folder):
    bounds, bounds_peak = print_bounds(rawhist, image, length, folder)
    picture, redraw, picture_peak = first_picture(rawhist, image, length, folder)
    return bounds, picture, redraw, bounds_peak, picture_peak


def make_scan(path, side=6000, lines=None):
    """Waves of 40 levels around 120 with noise: 64 rows made pixel by
    pixel, the image's rows taken from them, each moved along a little;
    side x side, or side x lines."""
    import math
    import random
    rng = random.Random(7)
    rows = []
    for r in range(64):
        wave = math.cos(r * 24 / 250)
        rows.append(bytes(min(255, max(0, int(120 + 20 * math.sin(x / 300) * wave
                                           + rng.gauss(0, 12)))) for x in range(side)))
    with open(path, "wb") as f:
        for y in range(side if lines is None else lines):
            row = rows[(y // 24) % 64]
            shift = (y * 37) % 97
            f.write(row[shift:] + row[:shift])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("rawhist")
    chosen = parser.add_mutually_exclusive_group()
    chosen.add_argument("--image", nargs=2, metavar=("IMAGE", "LINE_LENGTH"))
    chosen.add_argument("--make", nargs=2, type=int, metavar=("WIDTH", "LINES"))
    parser.add_argument("--baseline")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    if args.image:
        return report(args, *args.image)
    shm = "/dev/shm" if os.path.isdir("/dev/shm") else None
    with tempfile.TemporaryDirectory(dir=shm) as folder:
        image = os.path.join(folder, "scan.raw")
        width, lines = args.make or (6000, 6000)
        make_scan(image, width, lines)
        report(args, image, str(width))


def report(args, image, length):
    builds = [("this build", args.rawhist)]
    if args.baseline:
        builds.append(("baseline", args.baseline))
    print(f"{image}, lines of {length}:")
    print("| build | --print-bounds | first picture, --tune | ratio | a redraw "
          "| peak, --print-bounds | peak, --tune |")
    print("|---|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        results = {name: [] for name, _ in builds}
        for _ in range(args.rounds):  # the builds in turn, each round
            for name, rawhist in builds:
                results[name].append(measure(rawhist, image, length, folder))
    for name, _ in builds:
        rows = results[name]
        bounds, picture, redraw = (statistics.median(r[i] for r in rows) for i in range(3))
        print(f"| {name} | {bounds * 1000:.0f} ms | {picture * 1000:.0f} ms "
              f"| {picture / bounds:.2f} | {redraw * 1000:.0f} ms "
              f"| {max(r[3] for r in rows) / 1024:.1f} MiB | {max(r[4] for r in rows) / 1024:.1f} MiB |")


if __name__ == "__main__":
    main()
