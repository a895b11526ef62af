#!/bin/sh
# Runs a Windows program under Wine as CTest's emulator: Wine's own
# diagnostics off (they would land in the program's error stream), in a
# prefix of its own unless WINEPREFIX names one. The first run sets the
# prefix up (some seconds, longer than CTest waits for a test program to
# list its tests: run any program once before the tests, as
# scripts/cross-test.sh does); a lock keeps parallel first runs from doing
# it twice.
set -eu
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/quarn-wine}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  flock "$WINEPREFIX/.setup-lock" sh -c '
    [ -f "$WINEPREFIX/system.reg" ] && exit 0
    "$1" wineboot.exe --init >/dev/null 2>&1 || true
    "$(dirname "$1")/wineserver" -w 2>/dev/null || true
  ' sh "$wine"
fi
exec "$wine" "$@"
