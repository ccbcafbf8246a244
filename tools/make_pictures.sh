#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README's pictures, rawhist listings and terminal previews for the
# bundled sample:
# asks rawhist for bounds, stretches the sample with them, and turns both raw
# images into PNG files with ImageMagick (needed by this script only:
# apt-get install imagemagick). Writes docs/sample-before.png,
# docs/sample-after.png, docs/sample-rawhist-{before,after}.txt and
# docs/sample-preview-{before,after}.txt, and a capture of the rawhist --tune
# screen, docs/sample-tune.txt (80 x 24, ascii).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j2 >/dev/null
size=256
./build/rawhist --bins 16 sample/sample.raw $size > docs/sample-rawhist-before.txt
read -r low high < <(./build/rawhist --print-bounds sample/sample.raw $size)
printf 'sample/sample.raw %s build/sample-suggested.raw %s %s\n' $size "$low" "$high" |
  ./build/rawstretch >/dev/null
./build/rawhist --bins 16 build/sample-suggested.raw $size > docs/sample-rawhist-after.txt
# The listing names the scratch output; name it as the README does.
sed -i 's|build/sample-suggested.raw|sample-stretched.raw|' docs/sample-rawhist-after.txt
./build/rawhist --preview=ascii --width 48 --no-report sample/sample.raw $size \
  > docs/sample-preview-before.txt
./build/rawhist --preview=ascii --width 48 --no-report --stretch "$low" "$high" sample/sample.raw $size \
  > docs/sample-preview-after.txt
python3 tools/capture_tune.py build/rawhist 24 80 '' -- sample/sample.raw $size > docs/sample-tune.txt
convert -size ${size}x${size} -depth 8 gray:sample/sample.raw -strip docs/sample-before.png
convert -size ${size}x${size} -depth 8 gray:build/sample-suggested.raw -strip docs/sample-after.png
echo "bounds $low $high; wrote docs/sample-before.png docs/sample-after.png docs/sample-rawhist-*.txt docs/sample-preview-*.txt docs/sample-tune.txt"
