#!/usr/bin/env bash
# The layers run one way, and only the top one touches the system:
# - engine/ includes engine/ only; codec/ includes engine/, codec/ and the
#   public header; frontend/ includes the public header and itself only
#   (its build sees no other folder, so that is checked by compiling);
# - engine/ and codec/ make no system call, print nothing and never exit.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
status=0
fail() { echo "layering: $*"; status=1; }

while IFS= read -r line; do
  fail "engine reaches up: $line"
done < <(grep -Hn '#include "' "$root"/engine/*.{h,cpp} | grep -v '#include "engine/')

while IFS= read -r line; do
  fail "codec reaches up: $line"
done < <(grep -Hn '#include "' "$root"/codec/*.{h,cpp} | grep -Ev '#include "(engine|codec|quarn)/')

# System headers and calls that belong to the programs alone.
forbidden='#include <(unistd|fcntl|sys/[a-z]+|langinfo|signal|sched|windows|io)\.h>|#include <(cstdio|iostream|csignal|fstream)>|\b(printf|fprintf|puts|fputs|exit|_exit|abort|open|read|write|lseek|close|fopen|signal|sigaction|sched_getaffinity|isatty)\s*\('
while IFS= read -r line; do
  fail "system call or printing below the programs: $line"
done < <(grep -HnE "$forbidden" "$root"/engine/*.{h,cpp} "$root"/codec/*.{h,cpp} | grep -v '^\S*:\s*//' | grep -Ev '\.(read|write)\(|in\.read\(|out\.write\(' || true)

[ "$status" -eq 0 ] && echo "layering: engine and codec stay below the programs"
exit "$status"
