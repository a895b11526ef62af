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
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  [ -z "$own_prefix" ] || rm -rf "$own_prefix"
}
trap cleanup EXIT

# Set up once before the tests, so that no test program waits for it.
cmake/run-under-wine.sh cmd.exe /c ver >/dev/null
# One Wine server for the whole run. Left to itself it quits as soon as its
# last program ends, and with two tests at a time a program that starts in
# that moment meets a server going away ("recvmsg: Connection reset by
# peer", or no process at all: error 1359). The one the set-up started is
# let go first. Wine's own services then start once more, with a program
# whose output goes nowhere: they live as long as the server, and had a
# test program started them they would hold its output open, and CTest
# would wait for them.
/usr/lib/wine/wineserver -w
/usr/lib/wine/wineserver -p
cmake/run-under-wine.sh cmd.exe /c ver >/dev/null 2>&1 </dev/null

# Now and then Wine itself fails a test program, whatever the program does:
# it dies at start with no output at all, or prints PASSED and then Wine's
# loader fails an assertion as the process ends. The windows test preset
# therefore runs a failed test once more; a test that fails twice fails.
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
