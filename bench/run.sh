#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds rawstretch and the kernel benchmark, then prints the kernels'
# throughput, the time of a rawhist --tune redraw and its memory, a frame of
# the terminal graphics, and rawstretch's time and memory against cat, dd and
# tr, and against the same rawstretch linked statically.
# Usage: bash bench/run.sh [--rounds N] [--only NAME]
set -euo pipefail
cd "$(dirname "$0")/.."
missing=()
[ -x /usr/bin/time ] || missing+=(time)
dpkg -s libbenchmark-dev >/dev/null 2>&1 || missing+=(libbenchmark-dev)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -q && $sudo apt-get install -y -q "${missing[@]}"
fi
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DRAWSTRETCH_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build-bench -j2 >/dev/null
# The same tools linked statically, to show what dynamic linking costs.
cmake -S . -B build-bench-static -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DRAWSTRETCH_STATIC=ON >/dev/null
cmake --build build-bench-static -j2 >/dev/null
echo "== kernels (in-cache buffers)"
./build-bench/bench/kernels_bench --benchmark_min_time=0.2
echo "== rawhist --tune: one redraw, and peak memory"
./build-bench/bench/tune_bench
python3 bench/tune_memory.py build-bench/rawhist
echo "== rawhist --tune on an image past the 32 MiB held: the first picture in pixels, a redraw"
python3 bench/first_picture.py build-bench/rawhist
echo "== terminal graphics: one 1280 x 800 frame per protocol, against the half-block redraw"
./build-bench/bench/graphics_bench
echo "== whole runs"
python3 bench/compare.py build-bench/rawstretch --rawhist build-bench/rawhist \
  --static build-bench-static/rawstretch "$@"
