#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Usage: tools/wine-session.sh start|stop WINE_LOADER
# start: creates the wine prefix that cmake/wine-run.sh uses for WINE_LOADER
# and keeps one wineserver running for it, with wine's own services
# (services.exe, winedevice.exe, ...) started here, their output going
# nowhere. Test runs then neither start nor stop a server, and no service
# holds a test's output pipe open.
# stop: stops that server and the services.
set -euo pipefail
action=$1
loader=$2
. "$(dirname "$0")/../cmake/wine-env.sh"
case $action in
  start)
    # A server left from an earlier run would keep its own persistence and
    # services; replace it.
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1 || true
    # The server finds its prefix by the folder, so the folder must exist
    # before the server starts; wineboot then fills it in.
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p </dev/null >/dev/null 2>&1
    "$loader" wineboot </dev/null >/dev/null 2>&1
    # Check that the server for this prefix is the persistent one.
    persistent=no
    for pid in $(pgrep -f -x "$wineserver -p"); do
      # Another user's server (or one outside this user namespace) keeps its
      # environment to itself: not ours, and nothing to say about it.
      if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
        persistent=yes
      fi
    done
    if [ $persistent = no ]; then
      echo "no persistent wineserver is running for $WINEPREFIX" >&2
      exit 1
    fi
    echo "wine prefix $WINEPREFIX ready, $wineserver kept running"
    ;;
  stop)
    "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    "$wineserver" -w </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: $0 start|stop WINE_LOADER" >&2
    exit 2
    ;;
esac
