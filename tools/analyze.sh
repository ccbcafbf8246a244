#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Static analysis: clang-tidy (checks in .clang-tidy) over every source file
# that the build compiles, and cppcheck over all sources. Exits non-zero on
# any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-analyze -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DRAWSTRETCH_BUILD_BENCHMARKS=ON \
  -DRAWSTRETCH_WERROR=ON \
  >/dev/null
# Generated sources (none today) would need the build; headers are checked
# through the files that include them.
cmake --build build-analyze -j2 >/dev/null
echo "clang-tidy:"
python3 -c 'import json,sys; print("\n".join(sorted({e["file"] for e in json.load(open(sys.argv[1])) if "/googletest/" not in e["file"]})))' \
  build-analyze/compile_commands.json |
  xargs -P2 -n1 clang-tidy -p build-analyze --quiet 2> >(grep -v 'warnings generated' >&2)
echo "cppcheck:"
cppcheck --enable=warning,performance,portability --std=c++17 --library=googletest \
  --error-exitcode=1 --inline-suppr --quiet -I src/common -I src/rawstretch -I src/rawhist -I src/rawhist/graphics src fuzz bench
echo "static analysis clean"
