# SPDX-License-Identifier: MIT
"""A pseudo-terminal as the tests give one to what they start: made with
a size, and made the controlling terminal of the child (a session of its
own), as a terminal emulator does for the shell it runs."""
import fcntl
import os
import pty
import struct
import termios


def set_size(fd, rows, columns, pixels=(0, 0)):
    """The size the terminal reports: rows, columns and (width, height) in
    pixels, 0 where it gives none."""
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, *pixels))


def open_terminal(rows=24, columns=80, pixels=(0, 0)):
    """A new pseudo-terminal of that size, as (master, slave)."""
    master, slave = pty.openpty()
    set_size(slave, rows, columns, pixels)
    return master, slave


def controlling_terminal(fd=0, then=None):
    """For Popen's preexec_fn: in the child, a session of its own whose
    controlling terminal is the terminal open on `fd` (standard input
    unless given; the number as the child has it), then `then()` if given."""
    def become():
        os.setsid()
        fcntl.ioctl(fd, termios.TIOCSCTTY, 0)
        if then is not None:
            then()
    return become
