#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README's before and after pictures of the bundled sample: asks
# rawhist for bounds, stretches the sample with them, and turns both raw
# images into PNG files with ImageMagick (needed by this script only:
# apt-get install imagemagick). Writes docs/sample-before.png and
# docs/sample-after.png; with Xvfb, xdotool and kitty also
# docs/tune-kitty.png, kitty's window showing --tune in real pixels, taken
# by the harness in tests/harness. The listings and captures the documents show are
# tested, and rewritten, by tests/doc_examples_test.py (--update).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j2 >/dev/null
size=256
read -r low high < <(./build/rawhist --print-bounds sample/sample.raw $size)
printf 'sample/sample.raw %s build/sample-suggested.raw %s %s\n' $size "$low" "$high" |
  ./build/rawstretch >/dev/null
convert -size ${size}x${size} -depth 8 gray:sample/sample.raw -strip docs/sample-before.png
convert -size ${size}x${size} -depth 8 gray:build/sample-suggested.raw -strip docs/sample-after.png
echo "bounds $low $high; wrote docs/sample-before.png docs/sample-after.png"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v kitty >/dev/null; then
  python3 tests/rawhist_graphics_test.py --screenshot build/rawhist sample/sample.raw \
    docs/tune-kitty.png
  echo "wrote docs/tune-kitty.png"
fi
