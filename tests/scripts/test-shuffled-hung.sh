#!/usr/bin/env bash
# scripts/test-shuffled with a program that hangs (and ignores SIGTERM): the run ends at the
# script's limit, names the program as hung, fails, and leaves no process of it behind.
# Usage: test-shuffled-hung.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source_dir=$1 build_dir=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
TRIVOLAN_SHUFFLE_TIMEOUT=2 TRIVOLAN_SHUFFLE_SEEDS=7 \
  "$source_dir/scripts/test-shuffled" "$build_dir" shuffle_hanging_program >"$out" 2>&1 || status=$?
cat "$out"
[ "$status" -eq 1 ] || { echo "FAILED: test-shuffled ended with status $status, not 1"; exit 1; }
grep -q 'shuffle_hanging_program, seed 7: HUNG' "$out" || { echo "FAILED: the hung program was not named"; exit 1; }
pid=$(awk '$1 == "hanging" && $2 == "program" { print $3; exit }' "$build_dir/shuffled-shuffle_hanging_program-7.log")
[ -n "$pid" ] || { echo "FAILED: the hanging program never started"; exit 1; }
# Gone, or a zombie waiting for whoever inherited it to collect it: either way it runs no more.
state=$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null || true)
[ -z "$state" ] || [ "$state" = Z ] || { echo "FAILED: the hanging program $pid still runs (state $state)"; kill -9 "$pid"; exit 1; }
echo "passed"
