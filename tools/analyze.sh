#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Static analysis: clang-tidy (checks in .clang-tidy) over every source file
# of this project that the build compiles, benchmarks included, and cppcheck
# over all sources. Exits non-zero on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset analyze >/dev/null
# Headers are checked through the files that include them.
cmake --build --preset analyze >/dev/null
echo "clang-tidy:"
run-clang-tidy -p build-analyze -quiet -j 2 "^$PWD/(src|bench|fuzz|tests)/" \
  2> >(grep -v 'warnings generated' >&2)
echo "cppcheck:"
cppcheck --enable=warning,performance,portability --std=c++17 --library=googletest \
  --error-exitcode=1 --inline-suppr --quiet -I src/common -I src/rawstretch -I src/rawhist -I src/rawhist/tune -I src/rawhist/graphics -I tests/support src fuzz bench
echo "static analysis clean"
