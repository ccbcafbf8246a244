#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Which map kernels the kernel table test ran, and a failure if a kernel
that the processor (or emulator) supports is not among them.

Usage: kernels_tested.py [--expect "scalar avx2"] [--report FILE] UNIT_TESTS

Runs the kernel table tests of the unit-test program UNIT_TESTS (under
RAWSTRETCH_EMULATOR if set) and prints one line naming the kernels whose tests
all passed. The kernels expected are those of --expect, or else what the
host's processor reports to its operating system (/proc/cpuinfo), which is
what a native run or a run under wine sees. An emulator such as qemu shows
the program a processor of its own, so its builds must pass --expect (or,
where the build does not know of the emulator, set
RAWSTRETCH_EXPECTED_KERNELS in the environment).
"""

import argparse
import os
import platform
import re
import shlex
import subprocess
import sys

# What each kernel needs, as /proc/cpuinfo names it; the kernel is expected
# where every flag is present. Linux lists a flag only if the OS saves its
# registers, as the program's own check requires.
X86_KERNELS = {"avx2": {"avx2"}, "avx512vbmi": {"avx512f", "avx512bw", "avx512vbmi"}}


def host_kernels():
    machine = platform.machine().lower()
    if machine in ("aarch64", "arm64"):
        return ["scalar", "neon"]
    if machine not in ("x86_64", "amd64", "i386", "i686"):
        return ["scalar"]
    flags = set()
    if not os.path.exists("/proc/cpuinfo"):
        return ["scalar"]  # no independent word on the processor: expect the least
    with open("/proc/cpuinfo", encoding="utf-8") as f:
        for line in f:
            if line.startswith("flags"):
                flags = set(line.split(":", 1)[1].split())
                break
    return ["scalar"] + [name for name, need in X86_KERNELS.items() if need <= flags]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--expect", default="", help="kernels expected, separated by spaces")
    parser.add_argument("--report", help="also write the result line to this file")
    parser.add_argument("unit_tests")
    args = parser.parse_args()
    emulator = shlex.split(os.environ.get("RAWSTRETCH_EMULATOR", ""))
    # A run under an emulator that the build does not know of (a binfmt_misc
    # handler, as tools/wine32-suite.sh sets up) names its kernels here.
    expect = args.expect.strip() or os.environ.get("RAWSTRETCH_EXPECTED_KERNELS", "").strip()
    if not expect and any("qemu" in word for word in emulator):
        print("kernels_tested.py: under qemu the kernels expected must be given (--expect)")
        return 2
    expected = expect.split() if expect else host_kernels()

    proc = subprocess.run(emulator + [args.unit_tests, "--gtest_filter=KernelTable/*"],
                          capture_output=True, timeout=600)
    out = proc.stdout.decode("utf-8", "replace")
    passed, failed = {}, set()
    for status, test, kernel in re.findall(r"^\[\s*(OK|FAILED)\s*\] KernelTable/(\S+)/(\w+)\b",
                                           out, re.MULTILINE):
        if status == "OK":
            passed.setdefault(kernel, set()).add(test)
        else:
            failed.add(kernel)
    tests_per_kernel = max((len(tests) for tests in passed.values()), default=0)
    tested = [k for k, tests in passed.items()
              if k not in failed and len(tests) == tests_per_kernel]
    missing = [k for k in expected if k not in tested]
    line = (f"kernels tested: {' '.join(tested) or 'none'}"
            f" (expected on this processor: {' '.join(expected)})")
    if args.report:
        with open(args.report, "w", encoding="utf-8") as f:
            f.write(line + "\n")
    print(line)
    if proc.returncode != 0 or failed:
        print(out[-4000:])
        print(f"the kernel table test failed (status {proc.returncode})")
        return 1
    if missing:
        print(f"supported here but not tested: {' '.join(missing)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
