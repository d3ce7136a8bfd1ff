#!/usr/bin/env bash
# Runs every bench program in a folder (default build/bench/bench) and prints
# their RATIO lines (see bench/bench_ratio.h) as tables: one table of single
# comparisons, and one small table per sweep (work texts "TITLE | SIZE" are
# grouped under TITLE, one row per SIZE, in the order they were printed).
# Each program's full output is kept beside it as <program>.log. Extra
# arguments go to every program (e.g. --benchmark_repetitions=15).
#   run_all.sh [FOLDER] [BENCHMARK FLAGS...]
set -uo pipefail
dir=${1:-build/bench/bench}
shift || true
status=0
ratios=$(mktemp)
trap 'rm -f "$ratios"' EXIT
start=$SECONDS
for b in "$dir"/bench_*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  case "$b" in *.log) continue ;; esac
  echo "running $(basename "$b") ..." >&2
  if ! "$b" "$@" > "$b.log" 2>&1; then
    echo "$(basename "$b") failed; see $b.log" >&2
    status=1
  fi
  # Colour codes of a console reporter may precede a line: strip them first.
  sed 's/\x1b\[[0-9;]*m//g' "$b.log" | grep -a '^RATIO	' >> "$ratios"
done
echo "all bench programs ran in $(( SECONDS - start )) s" >&2

# A line: RATIO, work, peer, median[, min, max] (an older line has the median only).
awk -F'\t' '
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
function num(v) { return v == "" ? "-" : v }
{
  work = $2; peer = $3; med = num($4); lo = num($5); hi = num($6)
  split_at = index(work, " | ")
  if (split_at == 0) {
    ns++; sw[ns] = work; sp[ns] = peer; smed[ns] = med; smin[ns] = lo; smax[ns] = hi
    next
  }
  title = trim(substr(work, 1, split_at - 1)); size = trim(substr(work, split_at + 3))
  if (!(title in rows)) { nt++; titles[nt] = title; rows[title] = 0; tpeer[title] = peer }
  else if (tpeer[title] != peer) tpeer[title] = ""
  r = ++rows[title]
  key = title SUBSEP r
  tsize[key] = size; tp[key] = peer; tmed[key] = med; tmin[key] = lo; tmax[key] = hi
}
END {
  if (ns > 0) {
    printf "\n%-60s %-36s %8s %8s %8s\n", "work", "peer in the same run", "min", "median", "max"
    printf "%-60s %-36s %8s %8s %8s\n", "----", "--------------------", "---", "------", "---"
    for (i = 1; i <= ns; i++) printf "%-60s %-36s %8s %8s %8s\n", sw[i], sp[i], smin[i], smed[i], smax[i]
  }
  for (t = 1; t <= nt; t++) {
    title = titles[t]; common = tpeer[title]
    printf "\n%s%s (ours / peer, CPU time)\n", title, common == "" ? "" : ", against " common
    printf "  %-24s %8s %8s %8s%s\n", "size", "min", "median", "max", common == "" ? "  peer" : ""
    for (r = 1; r <= rows[title]; r++) {
      key = title SUBSEP r
      printf "  %-24s %8s %8s %8s%s\n", tsize[key], tmin[key], tmed[key], tmax[key], common == "" ? "  " tp[key] : ""
    }
  }
}' "$ratios"
exit $status
