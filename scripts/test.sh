#!/usr/bin/env bash
# Builds and runs every test: the unit and program tests in a debug build,
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, and
# each fuzz target for a bounded number of runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh fuzz

for preset in debug sanitize; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

if [ -f fuzz/CMakeLists.txt ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
  fuzz/run.sh build/fuzz/fuzz
fi
