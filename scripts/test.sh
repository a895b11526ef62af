#!/usr/bin/env bash
# Builds and runs every test: the unit and program tests in a debug build,
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, the
# unit, golden and library tests under ThreadSanitizer, the examples built
# against the installed library, and each fuzz target for a bounded number
# of runs.
#
# Quiet while all goes well: each step's output goes to a log, shown in
# full only when the step fails (for the test suites, the failing tests'
# output and CTest's summary). It ends with why tests were skipped, how long
# each step took, and one closing line:
#   tests: N passed, N failed, N skipped
# The exit status is 0 only when nothing failed. Set QUARN_TEST_LOGS to a
# folder to keep the logs.
set -uo pipefail
cd "$(dirname "$0")/.."

logs=${QUARN_TEST_LOGS:-}
if [ -z "$logs" ]; then
  logs=$(mktemp -d)
  trap 'rm -rf "$logs"' EXIT
fi
mkdir -p "$logs"
logs=$(cd "$logs" && pwd)

passed=0
failed=0
skipped=0
timings=()
skip_lines=()
start_all=$SECONDS

minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

# Runs a step quietly; on failure shows its log whole. Counts as one test.
step() {
  local name=$1
  shift
  local start=$SECONDS
  if "$@" >"$logs/$name.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "== $name failed:"
    cat "$logs/$name.log"
  fi
  timings+=("$name $(minutes $((SECONDS - start)))")
}

# Builds a preset and runs its CTest suite; counts every test of it.
suite() {
  local preset=$1
  local start=$SECONDS
  local log=$logs/$preset
  if ! { cmake --preset "$preset" && cmake --build --preset "$preset"; } >"$log.build.log" 2>&1; then
    failed=$((failed + 1))
    echo "== $preset: the build failed:"
    cat "$log.build.log"
    timings+=("$preset $(minutes $((SECONDS - start)))")
    return
  fi
  ctest --preset "$preset" --output-junit "$log.junit.xml" >"$log.ctest.log" 2>&1
  local status=$?
  # CTest's summary: "100% tests passed, 0 tests failed out of 583".
  local summary total bad none
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log.ctest.log")
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.* passed, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
  none=$(grep -cE '^\s+[0-9]+ - .*\(Skipped\)$' "$log.ctest.log")
  if [ -z "$summary" ]; then
    failed=$((failed + 1))
    echo "== $preset: ctest ran no test (status $status):"
    cat "$log.ctest.log"
  else
    passed=$((passed + total - bad - none))
    failed=$((failed + bad))
    skipped=$((skipped + none))
    if [ "$bad" -ne 0 ] || [ "$status" -ne 0 ]; then
      echo "== $preset: $bad of $total tests failed:"
      # Everything but the lines of tests that passed or were skipped: the
      # failures' output in full, then the summary.
      grep -vE '^\s+Start +[0-9]+:|Test +#[0-9]+: .* (Passed|\*\*\*Skipped) ' "$log.ctest.log"
    fi
  fi
  # Why tests were skipped, from each test's output in the JUnit report:
  # GoogleTest prints the reason on the line after "Skipped"; a script test
  # says why in its own words.
  if [ "$none" -ne 0 ]; then
    while IFS= read -r line; do
      skip_lines+=("$line ($preset)")
    done < <(awk '/: Skipped$/ { getline reason; print reason }
                  /^groff is not installed/ { print }' "$log.junit.xml" |
             sed -e 's/&apos;/'"'"'/g; s/&quot;/"/g; s/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g' |
             sort | uniq -c | sed -E 's/^ *([0-9]+) (.*)/\1 × \2/')
  fi
  timings+=("$preset $(minutes $((SECONDS - start)))")
}

if ! scripts/deps.sh fuzz >"$logs/deps.log" 2>&1; then
  cat "$logs/deps.log"
  exit 1
fi
for preset in debug sanitize tsan; do
  suite "$preset"
done
step examples scripts/examples.sh
if [ -f fuzz/CMakeLists.txt ]; then
  fuzz() {
    cmake --preset fuzz && cmake --build --preset fuzz && fuzz/run.sh build/fuzz/fuzz
  }
  step fuzz fuzz
fi

for line in "${skip_lines[@]}"; do echo "skipped: $line"; done
echo "time: $(minutes $((SECONDS - start_all))) ($(IFS=,; sed 's/,/, /g' <<<"${timings[*]}"))"
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
