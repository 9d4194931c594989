#!/usr/bin/env bash
# Runs a Windows program under Wine, in the project's own Wine prefix and
# without a display: wine-run.sh PROGRAM.exe [ARGS...]. With --init it only
# makes sure the prefix exists.
#
# The prefix is build-wine/prefix in the checkout (SIEVEBENCH_WINEPREFIX
# overrides it). It is a 64-bit prefix, which runs the 32-bit and the 64-bit
# programs alike, and it is created on first use with `wineboot -i`; the
# Mono and Gecko installers and the menu builder are switched off, so no
# window is ever asked for. Works as root and with no DISPLAY (CI).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX="${SIEVEBENCH_WINEPREFIX:-$repo/build-wine/prefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

# A prefix is ready once wineboot has finished and its server has written the
# registry out; the marker says so. Concurrent first runs (ctest -j) wait on
# one lock, and only the first initialises.
ready="$WINEPREFIX/.sievebench-ready"
if [ ! -e "$ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -e "$ready" ]; then
    log="$WINEPREFIX.log"
    start=$(date +%s)
    if ! { wineboot -i && wineserver -w; } >"$log" 2>&1; then
      echo "wine-run.sh: could not initialise the Wine prefix $WINEPREFIX; see $log" >&2
      exit 1
    fi
    touch "$ready"
    echo "wine-run.sh: initialised $WINEPREFIX in $(($(date +%s) - start)) s" >&2
  fi
  flock -u 9
  exec 9>&-
fi

[ "${1:-}" = "--init" ] && exit 0
exec wine "$@"
