#!/usr/bin/env bash
# Builds the programs and their tests for Linux on IBM Z (s390x, big-endian)
# and for Windows (MinGW-w64), runs the tests under qemu-user and Wine, and
# makes the Windows zip. Prints how long each part took.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh windows s390x

# Wine keeps its state in a prefix of its own, made afresh for this run;
# its server is stopped and the prefix removed at the end.
own_prefix=
if [ -z "${WINEPREFIX:-}" ]; then
  own_prefix=$(mktemp -d)
  export WINEPREFIX=$own_prefix
fi
cleanup() {
  [ -n "$own_prefix" ] || return 0
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$own_prefix"
}
trap cleanup EXIT

# Set up once before the tests, so that no test program waits for it.
cmake/run-under-wine.sh cmd.exe /c ver >/dev/null

timings=()
for preset in s390x windows; do
  start=$SECONDS
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  built=$((SECONDS - start))
  ctest --preset "$preset"
  timings+=("$preset: built in ${built} s, tested in $((SECONDS - start - built)) s")
done
start=$SECONDS
scripts/package.sh windows
timings+=("windows zip: $((SECONDS - start)) s")
printf 'cross-test: %s\n' "${timings[@]}"
