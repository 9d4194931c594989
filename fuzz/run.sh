#!/usr/bin/env bash
# One fuzz run: run.sh TARGET SEED_CORPUS WORK_DIR SECONDS [OPTION...]
# Starts from the stored seed corpus (read only) and the inputs a previous
# run kept in WORK_DIR/corpus; new inputs go to WORK_DIR/corpus, and a
# finding to WORK_DIR/crash-* (or leak-*, timeout-*), which fails the run.
set -euo pipefail
target=$1 seeds=$2 work=$3 seconds=$4
shift 4
mkdir -p "$work/corpus"
log="$work/last-run.log"
status=0
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds" >"$log" 2>&1 || status=$?
# "Done N runs in T second(s)" and the coverage reached, for the record.
grep -E '^(Done|stat::number_of_executed_units|#[0-9]+.*DONE)' "$log" | tail -n 2 || true
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "fuzz run of $(basename "$target") failed (exit $status); see $log" >&2
fi
exit "$status"
