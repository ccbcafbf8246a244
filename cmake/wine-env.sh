# SPDX-License-Identifier: MIT
# Sourced by wine-run.sh and tools/wine-session.sh with $loader set to the
# wine loader: the private, quiet prefix and the wineserver for that loader.
# WINEPREFIX may be set to use another prefix.
: "${WINEPREFIX:=${TMPDIR:-/tmp}/rawstretch-wine-$(id -u)-$(basename "$loader")}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# wine decodes command-line arguments in the locale's character set.
export LC_ALL=C.UTF-8
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=/usr/lib/wine/wineserver32
