#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that a 32-bit x86 executable built for a baseline without SSE (the
# i686 Windows build) uses vector registers only inside the vector kernels,
# which run only after the CPU check has chosen them, and that those kernels
# are there (vpshufb for AVX2, vpermi2b/vpermt2b for AVX-512 VBMI).
# Usage: check-vector-code.sh OBJDUMP EXECUTABLE
set -euo pipefail
objdump=$1
exe=$2
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT
"$objdump" -d "$exe" >"$listing"
# Every function that names an MMX, XMM, YMM, ZMM or mask register, with its
# number of such instructions. mingw places the exception tables (data, whose
# bytes decode as anything) in .text under labels named after their section.
users=$(awk '/^[0-9a-f]+ <.*>:$/ { fn = $2; data = fn ~ /^<\./ }
             !data && /%(mm[0-7]|[xyz]mm[0-9]+|k[0-7])([^0-9a-z]|$)/ { n[fn]++ }
             END { for (f in n) print n[f], f }' "$listing" | sort -k2)
echo "$exe: functions using vector registers:"
echo "$users" | sed 's/^/  /'
outside=$(echo "$users" | awk 'NF && $2 !~ /map_avx2E|map_avx512vbmiE/')
if [ -n "$outside" ]; then
  echo "$exe: vector registers used outside the kernels, before any CPU check:"
  echo "$outside"
  exit 1
fi
for insn in vpshufb 'vperm[it]2b'; do
  grep -qE "[[:space:]]$insn[[:space:]]" "$listing" || { echo "$exe: no $insn: a kernel is missing"; exit 1; }
done
echo "$exe: vector code only in the kernels map_avx2 and map_avx512vbmi"
