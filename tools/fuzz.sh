#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer target (clang, with ASan and UBSan) and fuzzes whole
# runs for the given number of seconds (default 60), starting from the seed
# corpus in fuzz/corpus. New inputs go to a scratch folder, not the repo.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/* "$corpus"/
./build-fuzz/fuzz/stretch_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -print_final_stats=1 "$corpus" 2>&1 | grep -v -E '^#[0-9]+.*(NEW|REDUCE|pulse)'
