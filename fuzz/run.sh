#!/usr/bin/env bash
# Runs each fuzz target for a bounded number of inputs, seeded from the
# checked-in corpus:
#   fuzz/run.sh FUZZ_BIN_DIR [RUNS]
# FUZZ_BIN_DIR holds fuzz_restore and fuzz_roundtrip (build/fuzz/fuzz after
# `cmake --preset fuzz && cmake --build --preset fuzz`). RUNS (default
# 20000, or QUARN_FUZZ_RUNS) is the number of inputs per target; each target
# also stops after QUARN_FUZZ_SECONDS (default 75) whatever the count, so
# that both together stay well within a few minutes. Inputs found on the way
# are kept in a temporary folder, not in the checked-in corpus; a crash is
# saved under FUZZ_BIN_DIR/artifacts and fails the run.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
bin="$(cd "$1" && pwd)"
runs="${2:-${QUARN_FUZZ_RUNS:-20000}}"
seconds="${QUARN_FUZZ_SECONDS:-75}"

work="$(mktemp -d)"
trap 'rm -rf -- "$work"' EXIT
mkdir -p "$bin/artifacts"

status=0
for target in fuzz_restore fuzz_roundtrip; do
  mkdir -p "$work/$target"
  echo "== $target: up to $runs inputs or $seconds s"
  if ! "$bin/$target" -runs="$runs" -max_total_time="$seconds" -max_len=16384 \
      -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$bin/artifacts/$target-" \
      "$work/$target" "$here/corpus/$target" 2>"$work/$target.log"; then
    tail -n 60 "$work/$target.log" >&2
    echo "== $target FAILED; the input is in $bin/artifacts" >&2
    status=1
    continue
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$work/$target.log" || true
done
exit "$status"
