#!/usr/bin/env bash
# Runs one benchmark of two builds side by side in one run: the build of an earlier commit
# ("before") and this one ("after"), alternating, so that both see the same machine.
#   scripts/bench-before-after.sh <before-build> <after-build> <bench program> <filter> [rounds]
# e.g. git archive <rev> | tar -x -C /tmp/before/src; cmake -S /tmp/before/src -B /tmp/before/build
#      -DDN_TESTS=OFF; cmake --build /tmp/before/build --target bench_cds; then
#      scripts/bench-before-after.sh /tmp/before/build build bench_cds BM_Cds_LoadFile 5
# Prints each run's CPU time (ms) and the median of each side.
set -euo pipefail
before="$1"; after="$2"; prog="$3"; filter="$4"; rounds="${5:-5}"
export TMPDIR="${TMPDIR:-$(mktemp -d)}"   # the benchmarks' scratch files, shared by both sides
declare -a tb ta
out="$(mktemp)"
run() {
  # The file reporter, since some programs show their own console output.
  "$1/bin/$prog" --benchmark_filter="^${filter}(/|\$)" --benchmark_out="$out" --benchmark_out_format=csv >/dev/null 2>&1
  awk -F, -v f="$filter" 'index($1, "\"" f) == 1 { print $4; exit }' "$out"
}
for ((i = 1; i <= rounds; i++)); do
  b=$(run "$before"); a=$(run "$after")
  tb+=("$b"); ta+=("$a")
  echo "round $i: before $b  after $a"
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
lowest() { printf '%s\n' "$@" | sort -g | head -n 1; }
mb=$(median "${tb[@]}"); ma=$(median "${ta[@]}")
lb=$(lowest "${tb[@]}"); la=$(lowest "${ta[@]}")
pct() { awk -v b="$1" -v a="$2" 'BEGIN { printf "%+.2f%%", (a - b) / b * 100 }'; }
echo "$prog $filter: median before $mb, after $ma ($(pct "$mb" "$ma")); lowest before $lb, after $la ($(pct "$lb" "$la"))"
