#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Exits 0 if this kernel runs 32-bit x86 programs natively; otherwise prints
# why not and exits 1. Builds and runs a tiny static -m32 program; one that
# runs only through a qemu binfmt handler does not count: the machine's
# QEMU may be too old for wine (bookworm's 7.2 cannot start its loader), so
# tools/wine32-suite.sh then runs the suite under a QEMU 10 of its own,
# with which wine under emulation is fast enough for the whole suite.
set -uo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'int main(void) { return 0; }\n' > "$dir/probe.c"
if ! gcc -m32 -static "$dir/probe.c" -o "$dir/probe" 2>"$dir/err"; then
  echo "cannot build a static -m32 program: $(head -n 1 "$dir/err")"
  exit 1
fi
for handler in /proc/sys/fs/binfmt_misc/qemu-i386 /proc/sys/fs/binfmt_misc/qemu-i486; do
  if [ -e "$handler" ] && grep -q '^enabled' "$handler"; then
    echo "32-bit programs run here only through qemu ($handler)"
    exit 1
  fi
done
if ! ("$dir/probe") 2>"$dir/err"; then
  echo "this kernel does not run 32-bit programs (a static -m32 program failed: $(sed 's/.*: //' "$dir/err" | head -n 1))"
  exit 1
fi
exit 0
