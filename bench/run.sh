#!/usr/bin/env bash
# Times quarnbin against the general-purpose compressors on the same inputs,
# in one run on one machine, then the three compression levels (standard,
# fast, best) against each other, and writes the tables to bench/results.md
# and into bench/README.md.
#
#   bench/run.sh [CORPUS_DIR]
#
# Settings, from the environment:
#   QUARN_CORPUS  corpus folder with calgary/, silesia/, canterbury/
#                 (default: the argument, else ../shared/corpus beside the
#                 source tree); inputs that are missing are skipped, the
#                 generated ones always run
#   QUICK=1       one warmup and two timed runs per command instead of 1 and 5
#   RUNS, WARMUP  the number of timed and warmup runs, overriding both
#   INPUTS        only the inputs whose names contain one of these words,
#                 e.g. INPUTS="calgary dickens"
#   QUARNBIN      a built quarnbin to time instead of building the release one
#   LEVEL_BENCH   a built quarn_level_bench likewise (with QUARNBIN and without
#                 it, the levels are not timed)
#   PARSE_ESTIMATE  a built quarn_parse_estimate likewise (without it, with
#                 QUARNBIN, the estimate of what a cleverer parse could save
#                 is left out)
#   TREE_WORK     a built quarn_tree_work likewise (without it, with QUARNBIN,
#                 the heaviest tree's share of the search is left out)
#   PAIR_RUNS     the number of times quarnbin compresses each input on one
#                 processor and on two, by turns (default 9; 3 with QUICK=1)
#   BUILD_DIR     build there (Release) instead of in the bench preset's build/bench
#   ONE_CPU=1     run every command on one processor (taskset -c 0): quarnbin
#                 then searches in turn with its coder, on one thread
#   ONLY_LEVELS=1 time the levels only, not the peer compressors, and only
#                 print the table
#
# Speeds are in MB/s of uncompressed data (1 MB = 10^6 bytes) from the median
# elapsed time of the timed runs, for both directions: on a shared machine a
# few runs slowed by other work pull the mean by tens of percent, the median
# much less. Processor times are hyperfine's means of user + system. Max RSS
# is the median of three runs per command with GNU time (one run's peak moves
# by up to 300 KB from the next, the same program on the same input), the
# program started directly rather than through a shell, so every tool
# carries the same fixed start-up cost.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)

corpus=${1:-${QUARN_CORPUS:-$root/../shared/corpus}}
if [[ ${QUICK:-0} == 1 ]]; then runs=${RUNS:-2}; warmup=${WARMUP:-1}; else runs=${RUNS:-5}; warmup=${WARMUP:-1}; fi

"$root/scripts/deps.sh" bench

if [[ -z ${QUARNBIN:-} ]]; then
  # Only the program is built: the Release flags of what ships.
  if [[ -n ${BUILD_DIR:-} ]]; then
    cmake -S "$root" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DQUARN_BUILD_TESTS=OFF \
      -DQUARN_BUILD_BENCH=ON >/dev/null
    cmake --build "$BUILD_DIR" --target quarnbin quarn_level_bench quarn_parse_estimate \
      quarn_tree_work -j2 >/dev/null
    QUARNBIN=$BUILD_DIR/frontend/quarnbin
    LEVEL_BENCH=${LEVEL_BENCH:-$BUILD_DIR/bench/quarn_level_bench}
    PARSE_ESTIMATE=${PARSE_ESTIMATE:-$BUILD_DIR/bench/quarn_parse_estimate}
    TREE_WORK=${TREE_WORK:-$BUILD_DIR/bench/quarn_tree_work}
  else
    (cd "$root" && cmake --preset bench >/dev/null &&
      cmake --build --preset bench --target quarnbin quarn_level_bench quarn_parse_estimate \
        quarn_tree_work >/dev/null)
    QUARNBIN=$root/build/bench/frontend/quarnbin
    LEVEL_BENCH=${LEVEL_BENCH:-$root/build/bench/bench/quarn_level_bench}
    PARSE_ESTIMATE=${PARSE_ESTIMATE:-$root/build/bench/bench/quarn_parse_estimate}
    TREE_WORK=${TREE_WORK:-$root/build/bench/bench/quarn_tree_work}
  fi
fi
[[ -x $QUARNBIN ]] || { echo "run.sh: no program at $QUARNBIN" >&2; exit 1; }
LEVEL_BENCH=${LEVEL_BENCH:-}
PARSE_ESTIMATE=${PARSE_ESTIMATE:-}
TREE_WORK=${TREE_WORK:-}
if [[ ${QUICK:-0} == 1 ]]; then pair_runs=${PAIR_RUNS:-3}; else pair_runs=${PAIR_RUNS:-9}; fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quarn-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# ---- inputs ---------------------------------------------------------------

inputs=()
wanted() {
  [[ -z ${INPUTS:-} ]] && return 0
  local word
  for word in $INPUTS; do [[ $1 == *"$word"* ]] && return 0; done
  return 1
}
add_input() { wanted "$1" && inputs+=("$1"); return 0; }

calgary_files=(bib book1 book2 geo news obj1 obj2 paper1 paper2 pic progc progl progp trans)
if wanted calgary; then
  have_all=1
  for f in "${calgary_files[@]}"; do [[ -f $corpus/calgary/$f ]] || have_all=0; done
  if ((have_all)); then
    (cd "$corpus/calgary" && cat "${calgary_files[@]}") >"$work/calgary14"
    add_input calgary14
  else
    echo "Skipping calgary14: the Calgary files are not all in $corpus/calgary" >&2
  fi
fi
for path in silesia/dickens silesia/x-ray canterbury/kennedy.xls canterbury/ptt5; do
  name=${path#*/}
  wanted "$name" || continue
  if [[ -f $corpus/$path ]]; then
    cp "$corpus/$path" "$work/$name"
    add_input "$name"
  else
    echo "Skipping $name: $corpus/$path is missing" >&2
  fi
done
# Shapes aimed at the match finder: one byte repeated, where every string
# equals the one before it; numbered lines, whose strings share their first
# bytes and arrive in sorted order, so an unbalanced tree grows deep; 13
# bytes "a" and a two-byte counter, where 13 sorted sequences interleave in
# one tree.
if wanted run-a; then
  head -c 8388608 /dev/zero | tr '\0' a >"$work/run-a"
  add_input run-a
fi
if wanted sorted-lines; then
  awk 'BEGIN { for (i = 1; i <= 500000; i++) printf "a%06d\n", i }' >"$work/sorted-lines"
  add_input sorted-lines
fi
if wanted counter; then
  perl "$here/make_input.pl" counter 4000000 >"$work/counter"
  add_input counter
fi
# Host data: fixed-length EBCDIC records, keys sorted, amounts in zoned
# decimal, fields padded with blanks (bench/make_host_records.py): customer
# records, mostly text, and statement records, mostly amounts.
if wanted host-records; then
  python3 "$here/make_host_records.py" >"$work/host-records"
  add_input host-records
fi
if wanted host-balances; then
  python3 "$here/make_host_records.py" --layout balances >"$work/host-balances"
  add_input host-balances
fi
# Machine code: the first 4 MiB of a large shared library of the toolchain
# (the first of these that the machine has).
shared_lib_source=
if wanted shared-lib; then
  for lib in /usr/lib/x86_64-linux-gnu/libasan.so.8 /usr/lib/x86_64-linux-gnu/libLLVM-15.so.1 \
             /usr/lib/x86_64-linux-gnu/libLLVM-14.so.1 /usr/lib/x86_64-linux-gnu/libstdc++.so.6; do
    if [[ -f $lib ]] && (($(stat -L -c %s "$lib") >= 4194304)); then shared_lib_source=$lib; break; fi
  done
  if [[ -n $shared_lib_source ]]; then
    head -c 4194304 "$shared_lib_source" >"$work/shared-lib"
    add_input shared-lib
  else
    echo "Skipping shared-lib: no shared library of 4 MiB found" >&2
  fi
fi
((${#inputs[@]})) || { echo "run.sh: no inputs selected" >&2; exit 1; }

# ---- tools ----------------------------------------------------------------

tools=(quarn gzip bzip2 xz zstd lz4)
declare -A label=([quarn]="quarnbin" [gzip]="gzip -6" [bzip2]="bzip2 -9" [xz]="xz -6 -T1"
                  [zstd]="zstd -3" [lz4]="lz4 -1")
declare -A level=([gzip]=-6 [bzip2]=-9 [xz]=-6 [zstd]=-3 [lz4]=-1)

# Sets cmd (the program and its arguments) and to (where its standard
# output goes) for one direction of one tool.
set_command() {
  local direction=$1 tool=$2 from=$3 into=$4
  if [[ $tool == quarn ]]; then
    # The program prints a banner and progress; the data goes to a file.
    if [[ $direction == c ]]; then cmd=("$QUARNBIN" e "$from" "$into"); else cmd=("$QUARNBIN" d "$from" "$into"); fi
    to=/dev/null
    return
  fi
  cmd=("$tool")
  [[ $tool == xz ]] && cmd+=(-T1)
  [[ $tool == zstd ]] && cmd+=(-q)
  if [[ $direction == c ]]; then cmd+=("${level[$tool]}"); else cmd+=(-d); fi
  cmd+=(-c "$from")
  to=$into
}

# The command as one line for hyperfine's shell.
command_line() {
  set_command "$@"
  [[ ${ONE_CPU:-0} == 1 ]] && printf 'taskset -c 0 '
  printf '%q ' "${cmd[@]}"
  printf '>%q' "$to"
}

max_rss() {
  set_command "$@"
  local pin=()
  [[ ${ONE_CPU:-0} == 1 ]] && pin=(taskset -c 0)
  local peaks=()
  for _ in 1 2 3; do
    /usr/bin/time -f %M -o "$work/rss" "${pin[@]}" "${cmd[@]}" >"$to"
    peaks+=("$(tail -n 1 "$work/rss")")
  done
  printf '%s\n' "${peaks[@]}" | sort -n | sed -n 2p
}

# Median elapsed seconds of each command of a hyperfine export, one per line,
# in order.
medians() { jq -r '.results[].median' "$1"; }
# Mean processor seconds (user + system; hyperfine keeps no median of them).
cpu_means() { jq -r '.results[] | .user + .system' "$1"; }
# The median of the numbers on standard input, one per line.
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# What the second processor buys: quarnbin compresses the input pinned to
# one processor (where it searches in turn with its coder, on one thread)
# and free on two, by turns, after one warmup of each, so that whatever
# else the machine does falls on both alike; hyperfine would run all of one
# and then all of the other. Both go through taskset, the free one with
# every processor this shell may use, so that both pay for starting it.
# Prints the medians of the elapsed and of the processor times (user +
# system), one processor's then two's.
one_and_two() {
  local input=$1 out=$2 i
  local every
  every=$(taskset -pc $$ | sed 's/.*: //')
  : >"$work/one" && : >"$work/two"
  for ((i = 0; i <= pair_runs; i++)); do
    compress_timed 0 "$input" "$out" "$work/one" $((i > 0))
    compress_timed "$every" "$input" "$out" "$work/two" $((i > 0))
  done
  local run column
  for run in one two; do
    for column in 1 2; do cut -d ' ' -f "$column" "$work/$run" | median; done
  done
}

# One compress on the processors listed, its elapsed and processor seconds
# appended as a line to the file when `keep` is 1 (a warmup's are not).
compress_timed() {
  local cpus=$1 input=$2 out=$3 times=$4 keep=$5 real user system
  local TIMEFORMAT='%R %U %S'
  { time taskset -c "$cpus" "$QUARNBIN" e "$input" "$out" >/dev/null 2>&1; } 2>"$work/time"
  read -r real user system <"$work/time"
  ((keep)) && awk -v r="$real" -v u="$user" -v s="$system" 'BEGIN { print r, u + s }' >>"$times"
  return 0
}

# The heaviest tree's share of the search, in percent, among the four
# commonest first bytes' trees (quarn_tree_work); nothing without the tool.
heaviest_tree_share() {
  [[ -n $TREE_WORK && -x $TREE_WORK ]] || return 0
  "$TREE_WORK" --runs 3 --trees 4 "$1" | awk -F'|' 'NR > 2 { v = $7 + 0; if (v > m) m = v } END { printf "%.1f%%", m }'
}

# ---- runs -----------------------------------------------------------------

stamp=$(date -u '+%Y-%m-%d %H:%M UTC')
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
head_text=$(cat <<EOF
Run of $stamp on $(nproc) cores, $cpu; $(uname -sr).
quarnbin $(git -C "$root" describe --always --dirty 2>/dev/null || echo "(no git)"); \
$(gzip --version | head -n 1), $(bzip2 --help 2>&1 | head -n 1 | sed 's/,.*//'), \
$(xz --version | head -n 1), $(zstd --version | sed 's/^\*\*\* //; s/,.*//'), $(lz4 --version 2>&1 | sed 's/,.*//; s/^\*\*\* //').
hyperfine: $warmup warmup and $runs timed runs per command$([[ ${ONE_CPU:-0} == 1 ]] && echo ", every command on one processor").
EOF
)

report=$work/report.md
summary=$work/summary.md
tables=$work/tables.md
: >"$tables"
{
  echo "### quarnbin against gzip"
  echo
  echo "| input | compress × gzip -6 | restore × gzip -d | compress × gzip -6, CPU time | restore × gzip -d, CPU time | max RSS KB quarnbin (c / d) | max RSS KB gzip (c / d) |"
  echo "|---|---:|---:|---:|---:|---:|---:|"
} >"$summary"
# Two processors against one means nothing where there is one, or where
# every command is pinned to one already.
pairs=$work/pairs.md
: >"$pairs"
if [[ ${ONE_CPU:-0} != 1 ]] && (($(nproc) >= 2)) && command -v taskset >/dev/null; then
  {
    echo "### quarnbin compressing on two processors against one"
    echo
    echo "The same program pinned to one processor (\`taskset -c 0\`: one thread searches and codes) and free on two"
    echo "(the search shared out between two threads), $pair_runs runs of each by turns after one warmup of each;"
    echo "medians. The heaviest tree's share of the search (\`quarn_tree_work\`, one processor) is the part that one"
    echo "searcher must do alone, whatever the other one does."
    echo
    echo "| input | one processor (s) | two processors (s) | two ÷ one, elapsed | two ÷ one, CPU time | heaviest tree's share of the search |"
    echo "|---|---:|---:|---:|---:|---:|"
  } >"$pairs"
fi

tool_inputs=("${inputs[@]}")
[[ ${ONLY_LEVELS:-0} == 1 ]] && tool_inputs=()
for name in "${tool_inputs[@]}"; do
  input=$work/$name
  size=$(stat -c %s "$input")
  echo "== $name ($size bytes)" >&2

  # Every tool compresses once, which makes the restore inputs, and its
  # restored bytes are compared with the input.
  c_args=() d_args=()
  declare -A packed_size=() rss_c=() rss_d=()
  for tool in "${tools[@]}"; do
    packed=$work/$name.$tool
    restored=$work/$name.$tool.out
    rss_c[$tool]=$(max_rss c "$tool" "$input" "$packed")
    rss_d[$tool]=$(max_rss d "$tool" "$packed" "$restored")
    if ! cmp -s "$input" "$restored"; then
      echo "run.sh: ${label[$tool]} did not restore $name exactly" >&2
      exit 1
    fi
    packed_size[$tool]=$(stat -c %s "$packed")
    c_args+=(-n "${label[$tool]}" "$(command_line c "$tool" "$input" "$work/$name.$tool.timed")")
    d_args+=(-n "${label[$tool]}" "$(command_line d "$tool" "$packed" "$restored")")
  done

  hyperfine_args=(--shell=bash --warmup "$warmup" --runs "$runs" --style basic)
  hyperfine "${hyperfine_args[@]}" --export-json "$work/c.json" "${c_args[@]}" >&2
  hyperfine "${hyperfine_args[@]}" --export-json "$work/d.json" "${d_args[@]}" >&2
  # Checking a stream restores it and compresses it again: it should cost
  # about one of each.
  hyperfine "${hyperfine_args[@]}" --export-json "$work/t.json" \
    -n "quarnbin t" "$(printf '%q ' "$QUARNBIN" t "$work/$name.quarn") >/dev/null" >&2
  t_time=$(medians "$work/t.json")
  if [[ -s $pairs ]]; then
    mapfile -t pair < <(one_and_two "$input" "$work/$name.pair")
    awk -v name="$name" -v o="${pair[0]}" -v oc="${pair[1]}" -v t="${pair[2]}" -v tc="${pair[3]}" \
        -v share="$(heaviest_tree_share "$input")" \
        'BEGIN { printf "| %s | %.3f | %.3f | %.2f | %.2f | %s |\n", name, o, t, t / o, tc / oc, share }' \
      >>"$pairs"
  fi
  mapfile -t c_time < <(medians "$work/c.json")
  mapfile -t d_time < <(medians "$work/d.json")
  mapfile -t c_cpu < <(cpu_means "$work/c.json")
  mapfile -t d_cpu < <(cpu_means "$work/d.json")

  {
    echo "### $name ($size bytes)"
    echo
    echo "| tool | size | ratio | compress MB/s | restore MB/s | compress × gzip | restore × gzip | max RSS KB (c / d) |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|"
    for i in "${!tools[@]}"; do
      tool=${tools[$i]}
      printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "${label[$tool]}" "${packed_size[$tool]}" "$size" \
        "${c_time[$i]}" "${d_time[$i]}" "${c_time[1]}" "${d_time[1]}" "${rss_c[$tool]}" "${rss_d[$tool]}"
    done | awk -F'\t' '{
      printf "| %s | %d | %.3f | %.1f | %.1f | %.2f | %.2f | %d / %d |\n",
        $1, $2, $2 / $3, $3 / $4 / 1e6, $3 / $5 / 1e6, $6 / $4, $7 / $5, $8, $9
    }'
    awk -v size="$size" -v t="$t_time" -v c="${c_time[0]}" -v d="${d_time[0]}" 'BEGIN {
      printf "\nChecking (`quarnbin t`): %.1f MB/s, %.2f × the time of one compress plus one restore.\n",
        size / t / 1e6, t / (c + d)
    }'
    echo
  } >>"$tables"
  awk -v name="$name" -v qc="${c_time[0]}" -v qd="${d_time[0]}" -v gc="${c_time[1]}" -v gd="${d_time[1]}" \
      -v qcc="${c_cpu[0]}" -v qdc="${d_cpu[0]}" -v gcc="${c_cpu[1]}" -v gdc="${d_cpu[1]}" \
      -v qrc="${rss_c[quarn]}" -v qrd="${rss_d[quarn]}" -v grc="${rss_c[gzip]}" -v grd="${rss_d[gzip]}" \
      'BEGIN { printf "| %s | %.2f | %.2f | %.2f | %.2f | %d / %d | %d / %d |\n",
                name, gc / qc, gd / qd, gcc / qcc, gdc / qdc, qrc, qrd, grc, grd }' \
      >>"$summary"
  rm -f "$work/$name".*
  unset packed_size rss_c rss_d
done

# The levels, on the inputs they were made for: sizes against the standard
# level's, and compress speeds, in memory with the search on a thread of its
# own (each stream is restored and compared).
levels=$work/levels.md
: >"$levels"
level_inputs=()
for name in calgary14 dickens host-records host-balances shared-lib; do
  [[ -f $work/$name ]] && level_inputs+=("$work/$name")
done
if [[ -n $LEVEL_BENCH && -x $LEVEL_BENCH ]] && ((${#level_inputs[@]})); then
  echo "== levels" >&2
  {
    echo "### Compression levels"
    echo
    echo "In memory, $runs timed runs per level, the fastest kept; the search on a thread of its own."
    [[ -n $shared_lib_source ]] && echo "shared-lib is the first 4 MiB of $shared_lib_source."
    echo
    "$LEVEL_BENCH" --runs "$runs" "${level_inputs[@]}"
    echo
  } >"$levels"
fi
if [[ -n $PARSE_ESTIMATE && -x $PARSE_ESTIMATE ]] && ((${#level_inputs[@]})); then
  echo "== parse estimate" >&2
  {
    echo "### What a cleverer parse could save"
    echo
    echo "Static prices (quarn_parse_estimate): each symbol at -log2 of its share, each position at its code's length;"
    echo "the greedy parse (longest, then nearest) against the cheapest parse, whose prices are then taken from its own symbols."
    echo
    "$PARSE_ESTIMATE" "${level_inputs[@]}"
    echo
  } >>"$levels"
fi

{
  echo "$head_text"
  echo
  if ((${#tool_inputs[@]})); then
    cat "$summary"
    echo
    if [[ -s $pairs ]]; then
      cat "$pairs"
      echo
    fi
    cat "$tables"
  fi
  cat "$levels"
} >"$report"

cat "$report"
# A run of the levels alone only prints: the tables kept are whole runs'.
[[ ${ONLY_LEVELS:-0} == 1 ]] && exit 0
cp "$report" "$here/results.md"
# The README shows the latest tables between its two markers.
readme=$here/README.md
if [[ -f $readme ]] && grep -q '^<!-- results begin -->$' "$readme"; then
  awk -v report="$report" '
    /^<!-- results end -->$/ { while ((getline line < report) > 0) print line; skipping = 0 }
    !skipping { print }
    /^<!-- results begin -->$/ { skipping = 1 }
  ' "$readme" >"$work/README.md"
  cp "$work/README.md" "$readme"
fi
