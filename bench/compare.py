#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Times rawstretch against a plain copy of the same bytes.

For each generated image it runs, alternating in rounds: rawstretch (answers
on standard input), `cat in > out`, a read/write copy (`dd bs=128K`) and `tr`
with the equivalent 256-byte table; checks that rawstretch and tr wrote the
same bytes; and prints each command's median wall time, its peak resident
memory (GNU time's %M) and its ratios to cat and to the read/write copy.

With --rawhist PATH it also times rawhist on the same image, alone and with
an 80-column preview (`rawhist+prev`), and prints the ratio of the two.

With --static PATH it also times a statically linked rawstretch in the same
rounds (its output checked like the other's), and prints the ratio of the
dynamically linked one to it: what dynamic linking costs.

With --baseline PATH it also times another rawstretch, an earlier build for
example, in the same rounds (its output checked too), and prints the ratio
of the first to it: below 1 the first is faster.

It also measures both tools' peak memory on an image fed through a named
pipe (--only pipe for that alone).

Usage: compare.py PATH_TO_RAWSTRETCH [--rawhist PATH] [--static PATH] [--baseline PATH]
                  [--rounds N] [--dir DIR] [--only NAME]
Files go to /dev/shm when it exists, so disk write-back does not blur the
figures.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

LOW, HIGH = 100, 140

IMAGES = [
    # name, line length, lines, with timing
    ("655MB", 65536, 10000, True),
    ("4MB", 2048, 2048, True),
    ("10000x16", 16, 10000, True),
    ("1GB-long-lines", 100_000_000, 10, False),
]


def map_level(v):
    d, w = v - LOW, HIGH - LOW
    q = abs(d * 255) // abs(w) * (1 if (d < 0) == (w < 0) else -1)
    return min(max(q, 1), 254)


def generate(path, line_length, lines):
    # Low-contrast levels (90..149) that shift from line to line.
    base = bytes(90 + (i * 7 + (i >> 6)) % 60 for i in range(min(line_length, 1 << 20)))
    with open(path, "wb") as f:
        for k in range(lines):
            left = line_length
            shift = (k * 13) % len(base)
            while left > 0:
                piece = (base[shift:] + base[:shift])[:left]
                f.write(piece)
                left -= len(piece)


def commands(exe, src, out, answers, rawhist, line_length, static, baseline):
    table = "".join(f"\\{map_level(v):03o}" for v in range(256))
    extra = {
        "rawhist": ([rawhist, src, str(line_length)], None, None),
        # The histogram and an 80-column picture in the same single pass.
        "rawhist+prev": ([rawhist, "--preview=truecolor", "--width", "80", src, str(line_length)],
                         None, None),
    } if rawhist else {}
    return {
        "rawstretch": ([exe], answers, None),
        **({"rs static": ([static], answers, None)} if static else {}),
        **({"rs baseline": ([baseline], answers, None)} if baseline else {}),
        "cat": (["cat", src], None, out),
        "dd bs=128K": (["dd", f"if={src}", f"of={out}", "bs=128K", "status=none"], None, None),
        "tr": (["tr", "\\000-\\377", table], src, out),
        **extra,
    }


def run_once(argv, stdin_path, stdout_path, prefix=()):
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    stdout = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    try:
        start = time.perf_counter()
        proc = subprocess.run([*prefix, *argv], stdin=stdin, stdout=stdout,
                              stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
    finally:
        if stdin_path:
            stdin.close()
        if stdout_path:
            stdout.close()
    if proc.returncode != 0:
        sys.exit(f"{argv[0]} failed: {proc.stderr.decode(errors='replace')}")
    return elapsed, proc.stderr.decode()


def pipe_memory(exe, rawhist, work):
    """Peak memory with the image coming through a named pipe, where the
    tools cannot know its size: rawstretch may hold one line, rawhist none."""
    cases = [("rawstretch", 64 << 20, 4)]
    if rawhist:
        cases.append(("rawhist", 2_000_000_000, 1.5))
    print("\npipe: peak memory with the image fed through a named pipe")
    print(f"  {'command':12s} {'line':>14s} {'bytes fed':>16s} {'peak RSS':>10s}")
    for label, line_length, lines in cases:
        fifo = os.path.join(work, "pipe")
        os.mkfifo(fifo)
        size = int(line_length * lines)
        feeder = subprocess.Popen(f"head -c {size} /dev/zero > {fifo}", shell=True)
        if label == "rawstretch":
            answers = os.path.join(work, "answers.txt")
            with open(answers, "w") as f:
                f.write(f"{fifo} {line_length} /dev/null {LOW} {HIGH}\n")
            _, err = run_once([exe], answers, None, prefix=("/usr/bin/time", "-f", "%M"))
        else:
            _, err = run_once([rawhist, fifo, str(line_length)], None, None,
                              prefix=("/usr/bin/time", "-f", "%M"))
        feeder.wait()
        os.remove(fifo)
        rss = int(err.strip().splitlines()[-1]) / 1024
        print(f"  {label:12s} {line_length:14,d} {size:16,d} {rss:8.1f}Mi")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("exe")
    parser.add_argument("--rounds", type=int, default=11)
    parser.add_argument("--dir", default="/dev/shm" if os.path.isdir("/dev/shm") else None)
    parser.add_argument("--only", help="run only the image of this name")
    parser.add_argument("--rawhist", help="also time this rawhist executable")
    parser.add_argument("--static", help="also time this statically linked rawstretch")
    parser.add_argument("--baseline", help="also time this rawstretch, e.g. an earlier build")
    args = parser.parse_args()
    exe = os.path.abspath(args.exe)
    work = tempfile.mkdtemp(prefix="rawstretch-bench-", dir=args.dir)
    try:
        if not args.only or args.only == "pipe":
            pipe_memory(exe, os.path.abspath(args.rawhist) if args.rawhist else None, work)
        for name, line_length, lines, timed in IMAGES:
            if args.only and name != args.only:
                continue
            src = os.path.join(work, "in.raw")
            out = os.path.join(work, "out.raw")
            answers = os.path.join(work, "answers.txt")
            generate(src, line_length, lines)
            with open(answers, "w") as f:
                f.write(f"{src} {line_length} {out} {LOW} {HIGH}\n")
            rawhist = os.path.abspath(args.rawhist) if args.rawhist else None
            static = os.path.abspath(args.static) if args.static else None
            baseline = os.path.abspath(args.baseline) if args.baseline else None
            cmds = commands(exe, src, out, answers, rawhist, line_length, static, baseline)
            size = os.path.getsize(src)
            print(f"\n{name}: {line_length} x {lines} = {size:,} bytes in {work}")

            # The stretch must equal tr's translation of the same bytes.
            run_once(*cmds["tr"])
            translated = os.path.join(work, "translated.raw")
            os.replace(out, translated)
            for label in ("rawstretch", "rs static", "rs baseline"):
                if label not in cmds:
                    continue
                run_once(*cmds[label])
                same = subprocess.run(["cmp", "-s", translated, out]).returncode == 0
                os.remove(out)
                print(f"  {label} output identical to tr: {'yes' if same else 'NO'}")
                if not same:
                    sys.exit(1)
            os.remove(translated)

            memory = {}
            for label, (argv, stdin, stdout) in cmds.items():
                _, err = run_once(argv, stdin, stdout, prefix=("/usr/bin/time", "-f", "%M"))
                memory[label] = int(err.strip().splitlines()[-1])

            times = {label: [] for label in cmds}
            if timed:
                for _ in range(args.rounds):
                    for label, (argv, stdin, stdout) in cmds.items():
                        if os.path.exists(out):
                            os.remove(out)  # freeing the old output is not part of the copy
                        times[label].append(run_once(argv, stdin, stdout)[0])
            median = {label: statistics.median(t) if t else None for label, t in times.items()}

            print(f"  {'command':12s} {'median':>10s} {'x cat':>7s} {'x dd':>7s} {'peak RSS':>10s}"
                  f" {'RSS - cat':>10s}")
            for label in cmds:
                rss = f"{memory[label] / 1024:8.1f}Mi"
                extra = f"{(memory[label] - memory['cat']) / 1024:+8.1f}Mi"
                if median[label] is None:
                    print(f"  {label:12s} {'-':>10s} {'-':>7s} {'-':>7s} {rss:>10s} {extra:>10s}")
                    continue
                print(f"  {label:12s} {median[label] * 1000:8.1f}ms"
                      f" {median[label] / median['cat']:7.2f} {median[label] / median['dd bs=128K']:7.2f}"
                      f" {rss:>10s} {extra:>10s}")
            if "rs static" in median and median["rs static"] is not None:
                print(f"  dynamically / statically linked rawstretch:"
                      f" {median['rawstretch'] / median['rs static']:.2f}")
            if "rs baseline" in median and median["rs baseline"] is not None:
                print(f"  rawstretch / baseline rawstretch:"
                      f" {median['rawstretch'] / median['rs baseline']:.2f}")
            if "rawhist+prev" in median and median["rawhist+prev"] is not None:
                print(f"  preview + histogram / histogram alone:"
                      f" {median['rawhist+prev'] / median['rawhist']:.2f}")
            os.remove(src)
            if os.path.exists(out):
                os.remove(out)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
