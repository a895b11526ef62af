#!/usr/bin/env bash
# Builds and runs every test: the unit and program tests in a debug build,
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, the
# unit, golden and library tests under ThreadSanitizer, the examples built
# against the installed library, and each fuzz target for a bounded number
# of runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh fuzz

for preset in debug sanitize tsan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done

scripts/examples.sh

if [ -f fuzz/CMakeLists.txt ]; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz
  fuzz/run.sh build/fuzz/fuzz
fi
