#!/usr/bin/env bash
# Runs every bench program in a folder (default build/bench/bench) and prints
# one table of all their RATIO lines (see bench/bench_ratio.h). Each program's
# full output is kept beside it as <program>.log. Extra arguments go to every
# program (e.g. --benchmark_repetitions=15).
#   run_all.sh [FOLDER] [BENCHMARK FLAGS...]
set -uo pipefail
dir=${1:-build/bench/bench}
shift || true
status=0
lines=()
for b in "$dir"/bench_*; do
  [ -x "$b" ] && [ -f "$b" ] || continue
  case "$b" in *.log) continue ;; esac
  echo "running $(basename "$b") ..." >&2
  if ! "$b" "$@" > "$b.log" 2>&1; then
    echo "$(basename "$b") failed; see $b.log" >&2
    status=1
  fi
  # Colour codes of a console reporter may precede a line: strip them first.
  while IFS= read -r line; do lines+=("$line"); done < <(sed 's/\x1b\[[0-9;]*m//g' "$b.log" | grep -a '^RATIO	')
done
printf '\n%-58s %-40s %s\n' "work" "peer in the same run" "ours / peer (median)"
printf '%-58s %-40s %s\n' "----" "--------------------" "--------------------"
for line in "${lines[@]}"; do
  IFS=$'\t' read -r _ work peer ratio <<< "$line"
  printf '%-58s %-40s %s\n' "$work" "$peer" "$ratio"
done
exit $status
