#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: tools/wine32-suite.sh BUILD_DIR
# Runs the ctest suite of a 32-bit Windows build (BUILD_DIR, the
# windows-i686 preset) under wine's 32-bit loader (Debian's `wine
# wine32:i386`, installed beforehand), and says which way it ran:
# - natively, where the kernel runs 32-bit programs (tools/probe-32bit.sh);
# - elsewhere under QEMU user-mode emulation: qemu-i386 from Debian's
#   bookworm-backports (10 or later; bookworm's 7.2 cannot start wine's
#   loader) is fetched with a private apt source list into
#   BUILD_DIR/qemu, and the suite runs in a user and mount namespace whose
#   own binfmt_misc (kernels from 6.7 give each user namespace one) hands
#   32-bit programs to it. Nothing outside the namespace sees the handler,
#   and the machine's apt sources are left alone;
# - where neither can work, it prints one line, "32-bit Windows tests under
#   wine32: SKIPPED: <why>", and exits 0.
# A failing test fails the script.
set -euo pipefail
build=$(cd "$1" && pwd)
tools=$(cd "$(dirname "$0")" && pwd)
skip() {
  echo "32-bit Windows tests under wine32: SKIPPED: $*"
  exit 0
}
# The suite, then the line it leaves saying which map kernels it tested.
run_suite() {
  rm -f "$build/kernels-tested.txt"
  ctest --test-dir "$build" --output-on-failure --no-tests=error
  cat "$build/kernels-tested.txt"
}

# Inside the namespace (this script calls itself so): register the handler,
# make the prefix and run the suite with a persistent wineserver.
if [ "${2:-}" = --in-namespace ]; then
  qemu=$3
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  # The i386 ELF header (executables and shared objects); F opens qemu now,
  # so the handler works whatever the programs' mount view.
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":qemu-i386:M::$magic:$mask:$qemu:F" >/proc/sys/fs/binfmt_misc/register
  # The prefix must be made in here: one made outside, where 32-bit
  # programs cannot run, leaves syswow64 empty.
  WINEPREFIX="${TMPDIR:-/tmp}/rawstretch-wine-qemu-$(id -u)"
  export WINEPREFIX
  # The processor QEMU shows the program, not the host's: its emulation has
  # AVX2 but no AVX-512.
  export RAWSTRETCH_EXPECTED_KERNELS="scalar avx2"
  rm -rf "$WINEPREFIX"
  trap 'bash "$tools/wine-session.sh" stop wine' EXIT
  bash "$tools/wine-session.sh" start wine
  run_suite
  exit
fi

[ -x /usr/lib/wine/wine ] || skip "wine's 32-bit loader is not installed (apt-get install wine wine32:i386)"

if reason=$(bash "$tools/probe-32bit.sh"); then
  echo "32-bit Windows tests under wine32: native (this kernel runs 32-bit programs)"
  trap 'bash "$tools/wine-session.sh" stop wine' EXIT
  bash "$tools/wine-session.sh" start wine
  run_suite
  exit
fi
echo "not native: $reason"

# Each user namespace has its own binfmt_misc from Linux 6.7 on; before
# that the mount below is refused.
if ! out=$(unshare --user --map-root-user --mount \
  sh -c 'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc' 2>&1); then
  skip "no binfmt_misc of its own in a user namespace here (kernel $(uname -r); needs user namespaces and Linux 6.7 or later): ${out##*: }"
fi

# qemu-i386 alone, from the qemu-user package of bookworm-backports,
# through apt lists kept in BUILD_DIR/qemu.
dir=$build/qemu
qemu=$dir/usr/bin/qemu-i386
if [ ! -x "$qemu" ]; then
  rm -rf "$dir"
  mkdir -p "$dir/etc" "$dir/lists/partial" "$dir/cache/archives/partial"
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-backports main" \
    >"$dir/etc/sources.list"
  apt_private=(-q -o "Dir::Etc::SourceList=$dir/etc/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache")
  # apt's download user cannot write into a build folder.
  [ "$(id -u)" -ne 0 ] || apt_private+=(-o APT::Sandbox::User=root)
  if ! out=$(apt-get "${apt_private[@]}" update 2>&1); then
    skip "cannot read bookworm-backports: $(grep -m1 '^E:' <<<"$out" || tail -n 1 <<<"$out")"
  fi
  if ! out=$(cd "$dir" && apt-get "${apt_private[@]}" download qemu-user/bookworm-backports 2>&1); then
    skip "cannot fetch qemu-user from bookworm-backports: $(tail -n 1 <<<"$out")"
  fi
  dpkg-deb --fsys-tarfile "$dir"/qemu-user_*.deb | tar -x -C "$dir" ./usr/bin/qemu-i386
  rm -rf "$dir"/qemu-user_*.deb "$dir/lists" "$dir/cache"
fi
version=$("$qemu" --version | head -n 1)
major=$(sed -n 's/^qemu-i386 version \([0-9]*\)\..*/\1/p' <<<"$version")
if [ -z "$major" ] || [ "$major" -lt 10 ]; then
  skip "bookworm-backports has $version; wine's 32-bit loader needs QEMU 10 or later"
fi
echo "32-bit Windows tests under wine32: under QEMU user-mode emulation ($version)"
unshare --user --map-root-user --mount bash "$0" "$build" --in-namespace "$qemu"
