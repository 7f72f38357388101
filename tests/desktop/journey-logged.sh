#!/usr/bin/env bash
# Runs one journey script with what it prints kept whole in a log of its own, besides ctest's
# output: the journeys' ctest and the other tests' share ctest's own log of the last run, so a
# journey that passed would leave nothing to read (which way a screen-reader journey went, how
# long its steps took). The log is LOG.part while the journey runs (what a hang leaves) and LOG
# once it ends, whatever its outcome.
# Usage: journey-logged.sh LOG SCRIPT [ARGS...]
set -uo pipefail
log=$1
shift
mkdir -p "$(dirname "$log")"
rm -f "$log"
bash "$@" 2>&1 | tee "$log.part"
status=${PIPESTATUS[0]}
echo "exit status $status" >>"$log.part"
mv -f "$log.part" "$log"
exit "$status"
