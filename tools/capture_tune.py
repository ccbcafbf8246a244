#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Prints a text capture of the rawhist --tune screen in ascii mode: runs it
in a pseudo-terminal of the given size, types the given keys, and prints
the last screen drawn, then leaves with q.

Usage: capture_tune.py RAWHIST ROWS COLUMNS KEYS -- RAWHIST_ARGUMENTS...
KEYS is a Python string literal's contents, such as '\\x1b[C\\x1b[C'.
"""
import fcntl
import os
import pty
import select
import struct
import subprocess
import sys
import termios
import time


def main():
    if len(sys.argv) < 6 or sys.argv[5] != "--":
        sys.exit(__doc__)
    rawhist, rows, columns, keys = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def controlling_terminal():
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    proc = subprocess.Popen([rawhist, "--tune", "--preview=ascii", *sys.argv[6:]], stdin=slave,
                            stdout=subprocess.DEVNULL, preexec_fn=controlling_terminal)
    screen = b""

    def read_for(seconds):
        nonlocal screen
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            if select.select([master], [], [], left)[0]:
                screen += os.read(master, 1 << 16)

    read_for(1.0)
    os.write(master, keys.encode().decode("unicode_escape").encode())
    read_for(0.5)
    frame = screen.rsplit(b"\x1b[H", 1)[1].decode()
    os.write(master, b"q")
    read_for(0.2)
    proc.wait(timeout=30)
    for code in ("\x1b[K", "\x1b[J", "\x1b[0m\x1b[?25h\x1b[?1049l", "\r"):
        frame = frame.replace(code, "")
    print(frame)


if __name__ == "__main__":
    main()
