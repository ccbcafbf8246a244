#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: wine-run.sh WINE_LOADER PROGRAM [ARGS...]
# Runs a Windows program under wine with a private, quiet wine prefix
# (created on first use, which takes a few seconds, unless
# tools/wine-session.sh has made it and keeps its server running).
set -euo pipefail
loader=$1
shift
. "$(dirname "$0")/wine-env.sh"
exec "$loader" "$@"
