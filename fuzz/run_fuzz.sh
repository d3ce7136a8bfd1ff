#!/usr/bin/env bash
# One bounded libFuzzer run of a target over its corpus.
#   run_fuzz.sh TARGET SECONDS MAX_LEN DICT WORK_DIR SEED_DIR...
# HEIST_FUZZ_SECONDS, when set, replaces SECONDS. MAX_LEN bounds the length of
# an input (0: libFuzzer's own choice). Every seed is run first; new
# inputs go to WORK_DIR/corpus, a crashing input to WORK_DIR/artifacts (the
# run then fails and names it: copy it into the target's seed folder once the
# fault is fixed, so that it stays a regression case).
set -euo pipefail
target=$1 seconds=${HEIST_FUZZ_SECONDS:-$2} max_len=$3 dict=$4 work=$5
shift 5
mkdir -p "$work/corpus" "$work/artifacts"
seeds=()
for d in "$@"; do [ -d "$d" ] && seeds+=("$d"); done
limits=()
if [ "$max_len" -gt 0 ]; then limits+=(-max_len="$max_len"); fi
exec "$target" -max_total_time="$seconds" "${limits[@]}" -timeout=10 -rss_limit_mb=2048 -dict="$dict" \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 "$work/corpus" "${seeds[@]}"
