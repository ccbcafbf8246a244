#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes sample.raw: a 256 x 256 raw 8-bit image of low contrast (levels
108 to 132 only), so that a stretch visibly spreads it.

Usage: make_sample.py [OUTPUT]   (default: sample.raw beside this script)
"""
import math
import os
import sys

WIDTH = HEIGHT = 256


def level(x, y):
    # A soft diagonal gradient, rings around the centre and a few bars.
    cx, cy = x - WIDTH / 2, y - HEIGHT / 2
    r = math.hypot(cx, cy)
    value = 110 + 14 * (x + y) / (WIDTH + HEIGHT)
    value += 10 * math.cos(r / 6.0) * math.exp(-r / 120.0)
    if 24 <= y < 40 and (x // 16) % 2 == 0:
        value += 12
    return max(90, min(150, int(round(value))))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__),
                                                             "sample.raw")
    data = bytes(level(x, y) for y in range(HEIGHT) for x in range(WIDTH))
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
