#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Peak resident memory of rawhist --tune on 4,096-pixel-wide images, in a
200 x 60 pseudo-terminal, from the file and through a pipe, against
rawhist's plain report on the same image in the same run.

Usage: tune_memory.py PATH_TO_RAWHIST [--dir DIR] (needs GNU time, /usr/bin/time)
Images go to /dev/shm when it exists.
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

WIDTH = 4096
SCREEN = (60, 200)  # rows, columns


def timed(command, folder):
    """The command under GNU time, which writes its peak memory (KiB) to a
    file: the peak is that of the tool alone, not of this script's fork."""
    return ["/usr/bin/time", "-f", "%M", "-o", os.path.join(folder, "peak"), *command]


def peak(folder):
    with open(os.path.join(folder, "peak")) as f:
        return int(f.read().split()[-1])


def peak_of_report(rawhist, image, folder):
    subprocess.run(timed([rawhist, image, str(WIDTH)], folder), stdout=subprocess.DEVNULL,
                   check=True, timeout=120)
    return peak(folder)


def peak_of_tune(rawhist, image, folder, piped=False):
    """Starts --tune, on the file or on a pipe from cat, waits for its first
    screen, turns on the clipped pixels and the log scale (c, l), waits for
    that screen, presses Enter."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", *SCREEN, 0, 0))

    def controlling_terminal():
        os.setsid()
        fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

    feeder = subprocess.Popen(["cat", image], stdout=subprocess.PIPE) if piped else None
    name = "/dev/stdin" if piped else image
    proc = subprocess.Popen(timed([rawhist, "--tune", name, str(WIDTH)], folder),
                            stdin=feeder.stdout if piped else slave, stdout=subprocess.DEVNULL,
                            pass_fds=[slave], preexec_fn=controlling_terminal)
    if feeder:
        feeder.stdout.close()
    deadline = time.monotonic() + 120

    def wait_for(wanted, seen=b""):
        while wanted not in seen:
            if time.monotonic() > deadline:
                proc.kill()
                sys.exit("no screen from rawhist --tune in 120 s")
            if select.select([master], [], [], 0.5)[0]:
                seen += os.read(master, 1 << 16)

    wait_for(b"? help")
    os.write(master, b"cl")
    wait_for(b"? help")
    os.write(master, b"\r")
    while True:  # drain until it ends, so that it never waits on a full terminal
        if proc.poll() is not None:
            break
        if select.select([master], [], [], 0.1)[0]:
            os.read(master, 1 << 16)
    os.close(master)
    os.close(slave)
    if feeder:
        feeder.wait()
    return peak(folder)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("rawhist")
    parser.add_argument("--dir", default="/dev/shm" if os.path.isdir("/dev/shm") else None)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(dir=args.dir) as folder:
        print(f"| image | rawhist (report) | rawhist --tune, {SCREEN[1]} x {SCREEN[0]} | ratio "
              "| --tune from a pipe | ratio |")
        print("|---|---|---|---|---|---|")
        for lines in (100, 2300, 10000):
            image = os.path.join(folder, "img.raw")
            with open(image, "wb") as f:
                row = bytes((90 + (x // 7 + x % 13) % 60) for x in range(WIDTH))
                for _ in range(lines):
                    f.write(row)
            report = peak_of_report(args.rawhist, image, folder)
            tune = peak_of_tune(args.rawhist, image, folder)
            piped = peak_of_tune(args.rawhist, image, folder, piped=True)
            print(f"| {WIDTH} x {lines} | {report / 1024:.1f} MiB | {tune / 1024:.1f} MiB "
                  f"| {tune / report:.1f} | {piped / 1024:.1f} MiB | {piped / report:.1f} |")


if __name__ == "__main__":
    main()
