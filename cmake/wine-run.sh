#!/usr/bin/env bash
# Usage: wine-run.sh WINE_LOADER PROGRAM [ARGS...]
# Runs a Windows program under wine with a private, quiet wine prefix
# (created on first use, which takes a few seconds). WINEPREFIX may be set
# to use another prefix.
set -euo pipefail
loader=$1
shift
: "${WINEPREFIX:=${TMPDIR:-/tmp}/rawstretch-wine-$(id -u)-$(basename "$loader")}"
export WINEPREFIX
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec "$loader" "$@"
