#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What a person feels of `rawhist --tune`: the time from a key to the
picture on the screen, in real terminals under Xvfb.

For each terminal (xterm as a VT340 with sixel, mlterm with iTerm2 images,
kitty with its own graphics, each choosing its graphics itself) it starts
`rawhist --tune` on a textured image with noise (4096 x 2560 unless told),
waits until the first picture has settled, then:

- single keys: Right and Left by turns (each moves the low bound, so each
  redraws the picture), one at a time with the screen quiet before each;
  for each, the time from sending the key to the first change of the
  picture (`first`) and to the last change of anything (`final`);
- a held key: Right sent 30 times a second for a second, as a key held
  down; the picture's updates seen while it is held (a grab may catch a
  picture half drawn: read it as how often the picture moves), and the
  time from the last key to the last change of the screen (`settle`).

The screen is watched by bench/screen_watch.c (compiled here with cc,
libX11 and libXext), which grabs the terminal's rectangle as fast as the X
server gives it and prints the time of every change on the monotonic clock.
A change counts as the picture's when it covers more than a text line.
Keys go through xdotool; the time a key is sent is taken just before
xdotool starts, so every figure includes xdotool's start (a few ms).

Figures are medians over the rounds; read them as ratios against the other
terminals and the tool's own frame time (graphics_bench, --frame-bench) run
beside them: Xvfb draws in software, and a loaded machine slows the
terminals more than the tool.

Usage: key_latency.py RAWHIST [--rounds N] [--terminals xterm,mlterm,kitty]
                      [--size 4096x2560] [--frame-bench PATH_TO_GRAPHICS_BENCH]
"""
import argparse
import math
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
from harness import x_display  # noqa: E402

# Each terminal made as large as the 1280 x 800 screen allows.
WINDOWS = {
    "xterm": ["xterm", "-ti", "vt340", "-xrm", "XTerm*numColorRegisters: 256",
              "-geometry", "212x60+0+0", "-e"],
    "mlterm": ["mlterm", "-g", "160x50+0+0", "-e"],
    "kitty": ["kitty", "--config", "NONE", "-o", "initial_window_width=1260",
              "-o", "initial_window_height=780", "-o", "remember_window_size=no"],
}
# Larger than the status line or a text line: a change of the picture.
PICTURE_CHANGE = 48


def make_image(path, width, height):
    """A smooth pattern with noise, as a scan of something real."""
    rng = random.Random(7)
    row_wave = [20 * math.sin(x / 300) for x in range(width)]
    with open(path, "wb") as f:
        for y in range(height):
            c = math.cos(y / 250)
            noise = rng.randbytes(width)
            f.write(bytes(max(0, min(255, int(120 + w * c) + (n % 25) - 12))
                          for w, n in zip(row_wave, noise)))


def compile_watcher(folder):
    source = os.path.join(HERE, "screen_watch.c")
    program = os.path.join(folder, "screen_watch")
    subprocess.run(["cc", "-O2", "-o", program, source, "-lX11", "-lXext"], check=True)
    return program


class Watch:
    """screen_watch over a rectangle, started and ready."""

    def __init__(self, program, display, rect, quiet_ms, most_ms):
        self.process = subprocess.Popen(
            [program] + [str(v) for v in rect] + [str(quiet_ms), str(most_ms)],
            env=dict(os.environ, **display.env()), stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().split()
        if not line or line[0] != "ready":
            raise RuntimeError("screen_watch did not start")

    def changes(self):
        """Waits for the watch to end; the changes as (ns, width, height)."""
        out, _ = self.process.communicate(timeout=120)
        result = []
        for line in out.splitlines():
            parts = line.split()
            if parts[0] == "change":
                t, x0, y0, x1, y1 = (int(v) for v in parts[1:])
                result.append((t, x1 - x0, y1 - y0))
        return result


def key(display, name):
    subprocess.run(["xdotool", "key", name], env=dict(os.environ, **display.env()),
                   timeout=30, check=True)


def ms(ns):
    return ns / 1e6


def run_terminal(name, args, display, watcher, image, width, folder):
    env_terminal = dict(x_display.TERMINALS[name])
    env_terminal["argv"] = WINDOWS[name]
    x_display.TERMINALS["bench-" + name] = env_terminal
    term = x_display.Terminal(display, "bench-" + name,
                              [args.rawhist, "--tune", image, str(width)], folder)
    try:
        rect = (0, 0) + x_display.SCREEN
        started = time.monotonic_ns()
        # The window showing (a change, then 3 s of quiet), then until 2 s
        # pass without a change: the first picture drawn and at rest.
        changes = Watch(watcher, display, rect, 3000, 120000).changes()
        if not changes:
            raise RuntimeError("%s: nothing drawn within 120 s" % name)
        while True:
            more = Watch(watcher, display, rect, 2000, 2000).changes()
            if not more:
                break
            changes += more
        launch = ms(changes[-1][0] - started)
        # The pointer over the window, so that the keys reach it.
        subprocess.run(["xdotool", "mousemove", "200", "200"],
                       env=dict(os.environ, **display.env()), timeout=30, check=True)
        firsts, finals = [], []
        for i in range(args.rounds):
            watch = Watch(watcher, display, rect, 1500, 30000)
            sent = time.monotonic_ns()
            key(display, "Right" if i % 2 == 0 else "Left")
            changes = watch.changes()
            pictures = [c for c in changes if c[1] > PICTURE_CHANGE and c[2] > PICTURE_CHANGE]
            if pictures:
                firsts.append(ms(pictures[0][0] - sent))
            if changes:
                finals.append(ms(changes[-1][0] - sent))
        settles, shown = [], []
        for i in range(max(1, args.rounds // 3)):
            watch = Watch(watcher, display, rect, 1500, 60000)
            held = "Right" if i % 2 == 0 else "Left"
            last = 0
            for _ in range(30):
                last = time.monotonic_ns()
                key(display, held)
                time.sleep(max(0.0, 1 / 30 - (time.monotonic_ns() - last) / 1e9))
            changes = watch.changes()
            pictures = [c for c in changes if c[1] > PICTURE_CHANGE and c[2] > PICTURE_CHANGE
                        and c[0] <= last]
            shown.append(len(pictures))
            if changes:
                settles.append(ms(changes[-1][0] - last))
        return {
            "launch": launch,
            "first": statistics.median(firsts) if firsts else float("nan"),
            "final": statistics.median(finals) if finals else float("nan"),
            "held updates": statistics.median(shown),
            "settle": statistics.median(settles) if settles else float("nan"),
        }
    finally:
        term.close()


def frame_times(program):
    """The tool's own frame times, graphics_bench's --tune frames in the
    same run."""
    if not program:
        return []
    out = subprocess.run([program], capture_output=True, text=True, check=True,
                         timeout=600).stdout
    return [line for line in out.splitlines()
            if line.startswith(("picture ", "encode one frame", "--tune frame"))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("rawhist")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--terminals", default="xterm,mlterm,kitty")
    parser.add_argument("--size", default="4096x2560")
    parser.add_argument("--frame-bench")
    args = parser.parse_args()
    args.rawhist = os.path.abspath(args.rawhist)
    for tool in ("Xvfb", "xdotool", "cc"):
        if shutil.which(tool) is None:
            sys.exit("key_latency: %s is needed" % tool)
    width, height = (int(v) for v in args.size.split("x"))
    folder = tempfile.mkdtemp(prefix="key-latency-")
    display = None
    try:
        image = os.path.join(folder, "textured.raw")
        make_image(image, width, height)
        watcher = compile_watcher(folder)
        display = x_display.Display()
        print("%-7s %9s %9s %9s %9s %9s" % ("", "launch", "first", "final", "updates",
                                            "settle"))
        for name in args.terminals.split(","):
            if shutil.which(WINDOWS[name][0]) is None:
                print("%-7s not installed" % name)
                continue
            r = run_terminal(name, args, display, watcher, image, width, folder)
            print("%-7s %7.0f ms %6.0f ms %6.0f ms %9.0f %6.0f ms" % (
                name, r["launch"], r["first"], r["final"], r["held updates"], r["settle"]))
            sys.stdout.flush()
        lines = frame_times(args.frame_bench)
        if lines:
            print("\nthe tool's own frame times in the same run (graphics_bench):")
            print("\n".join(lines))
    finally:
        if display is not None:
            display.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
