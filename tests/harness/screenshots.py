# SPDX-License-Identifier: MIT
"""The screen as a screenshot shows it: a picture found in it with every
pixel equal, a region left blank; and the pictures a terminal is meant to
show, worked out from the raw levels (the fit into an area, the clipping
overlay's colours, each terminal's mapping of a sixel percent to a level)."""


# Each terminal's mapping of a sixel percent to a level, as measured from a
# ramp of all 101 percents.
def xterm_mapping(p):
    return ((p * 65535) // 100) >> 8


def mlterm_mapping(p):
    return (p * 255) // 100


def rgb_rows(picture):
    """A picture (width, height, list of (r, g, b) row by row) as row bytes."""
    width, height, pixels = picture
    return [bytes(c for p in pixels[y * width:(y + 1) * width] for c in p) for y in range(height)]


def find_picture(screen, picture):
    """The (x, y) where `picture` shows in the screenshot, every pixel equal;
    else None and what was found."""
    screen_width, screen_height, data = screen
    width, height, _ = picture
    rows = rgb_rows(picture)
    at = data.find(rows[0])
    best = None
    while at >= 0:
        x, y = (at // 3) % screen_width, (at // 3) // screen_width
        if at % 3 == 0 and x + width <= screen_width and y + height <= screen_height:
            wrong = [r for r in range(height)
                     if data[((y + r) * screen_width + x) * 3:
                             ((y + r) * screen_width + x + width) * 3] != rows[r]]
            if not wrong:
                return (x, y), ""
            if best is None or len(wrong) < best[0]:
                best = (len(wrong), x, y, wrong[0])
        at = data.find(rows[0], at + 1)
    if best is None:
        return None, "the picture's first row shows nowhere on the screen"
    count, x, y, first = best
    row = data[((y + first) * screen_width + x) * 3:((y + first) * screen_width + x + width) * 3]
    column = next(i for i in range(width) if row[i * 3:i * 3 + 3] != rows[first][i * 3:i * 3 + 3])
    return None, ("at (%d, %d) %d of %d rows differ, the first at pixel (%d, %d): shown %s, meant %s"
                  % (x, y, count, height, column, first, tuple(row[column * 3:column * 3 + 3]),
                     tuple(rows[first][column * 3:column * 3 + 3])))


def region_is_uniform(screen, origin, size):
    screen_width, _, data = screen
    x, y = origin
    width, height = size
    first = data[(y * screen_width + x) * 3:(y * screen_width + x) * 3 + 3]
    line = first * width
    return all(data[((y + r) * screen_width + x) * 3:((y + r) * screen_width + x + width) * 3]
               == line for r in range(height))


# What the pictures are meant to be, worked out here from the raw levels.

LOW_COLOUR = (0, 95, 255)
HIGH_COLOUR = (255, 0, 0)


def sixel_percent(level, greys=101):
    """The percent a level shows as with `greys` greys evenly spaced."""
    k = (2 * level * (greys - 1) + 255) // 510
    return (200 * k + greys - 1) // (2 * (greys - 1))


def marks_of(levels, clip):
    if clip is None:
        return None
    low, high = clip
    return [1 if v <= low else 2 if v >= high else 0 for v in levels]


def meant(levels, width, height, area, clip, sixel_mapping=None, greys=101, marks=None):
    """The picture graphics_show draws of a raw picture, fitted into a square
    area that is a whole multiple of it (enlarged) or half of it (each 2 x 2
    block averaged, halves up; marked where two or more of its four pixels
    are, low first), as (width, height, [(r, g, b)]). The marks (0 none, 1
    low, 2 high, each pixel's) are those of `clip` unless given."""
    if marks is None:
        marks = marks_of(levels, clip)
    if area >= width:
        factor = area // width
        out_w, out_h = width * factor, height * factor
        out_levels = [levels[(y // factor) * width + x // factor]
                      for y in range(out_h) for x in range(out_w)]
        out_marks = None if marks is None else [marks[(y // factor) * width + x // factor]
                                                for y in range(out_h) for x in range(out_w)]
    else:
        assert area * 2 == width == height
        out_w = out_h = area
        out_levels, out_marks = [], [] if marks is not None else None
        for y in range(out_h):
            for x in range(out_w):
                block = [(2 * y + dy) * width + 2 * x + dx for dy in (0, 1) for dx in (0, 1)]
                out_levels.append((sum(levels[i] for i in block) + 2) // 4)
                if marks is not None:
                    lows = sum(1 for i in block if marks[i] == 1)
                    highs = sum(1 for i in block if marks[i] == 2)
                    out_marks.append(1 if lows >= 2 else 2 if highs >= 2 else 0)
    pixels = []
    for i, v in enumerate(out_levels):
        mark = out_marks[i] if out_marks is not None else 0
        colour = LOW_COLOUR if mark == 1 else HIGH_COLOUR if mark == 2 else (v, v, v)
        if sixel_mapping is not None:
            if mark == 0:
                colour = (sixel_mapping(sixel_percent(v, greys)),) * 3
            else:
                colour = tuple(sixel_mapping(sixel_percent(c)) for c in colour)
        pixels.append(colour)
    return out_w, out_h, pixels
