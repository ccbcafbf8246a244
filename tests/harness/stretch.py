# SPDX-License-Identifier: MIT
"""The reference stretch: the levels rawstretch writes, worked out from
the formula itself rather than from the tools' tables, for any bounds."""


def map_level(v, low, high):
    """rawstretch's stretch of level v: trunc((v - low) * 255 / (high -
    low)), the exact integer quotient truncated toward zero, held within
    1..254; equal bounds give 1."""
    d, w = v - low, high - low
    if w == 0:
        return 1
    q = abs(d * 255) // abs(w)
    if (d < 0) != (w < 0):
        q = -q
    return min(max(q, 1), 254)


def stretch_table(low, high):
    """The 256 levels as bytes, for bytes.translate."""
    return bytes(map_level(v, low, high) for v in range(256))


# rawstretch stops after this many lines.
MOST_LINES = 10000


def stretched(data, line_length, low, high):
    """What rawstretch writes for `data`: its whole lines only, at most
    MOST_LINES of them, each byte stretched."""
    if line_length == 0:
        return b""
    lines = min(len(data) // line_length, MOST_LINES)
    return data[:lines * line_length].translate(stretch_table(low, high))
