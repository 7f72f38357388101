#!/usr/bin/env bash
# The harness's own check: journeys that start their X servers at the same moment each get a
# server of their own, under its window manager, and none of them fails at its start.
# Usage: display-starts.sh [COUNT] [WM]   Environment: as journeys.sh.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
count=${1:-8}
wm=${2:-fluxbox}
work=$(mktemp -d "${TMPDIR:-/tmp}/display-starts.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One journey's start: its display, a mark of its own written on that server's root window and
# read back once every journey has written its mark (a shared server shows another's), then held
# until every journey has looked.
cat >"$work/one.sh" <<'ONE'
JOURNEY=display_start_$1 JOURNEY_WM=$2
. "$3/journey-lib.sh"
start_display wm
xprop -root -f JOURNEY_MARK 8s -set JOURNEY_MARK "$1" || fail "no mark written on $DISPLAY"
touch "$4/written-$1"
wait_until 120 bash -c '[ "$(ls "$1" | grep -c "^written-")" -ge "$2" ]' _ "$4" "$5" ||
  fail "the other journeys did not start"
mark=$(xprop -root -notype JOURNEY_MARK | sed 's/.*= "\(.*\)"/\1/')
[ "$mark" = "$1" ] || fail "$DISPLAY shows the mark of journey $mark"
wm_managing "$2" || fail "$2 no longer manages $DISPLAY"
echo "$DISPLAY" >"$4/display-$1"
touch "$4/looked-$1"
wait_until 120 bash -c '[ "$(ls "$1" | grep -c "^looked-")" -ge "$2" ]' _ "$4" "$5" || true
ONE

pids=()
for i in $(seq "$count"); do
  JOURNEY_OUT="$JOURNEY_OUT/$i" bash "$work/one.sh" "$i" "$wm" "$here" "$work" "$count" >"$work/out-$i" 2>&1 &
  pids+=($!)
done
failures=0
for i in $(seq "$count"); do
  if ! wait "${pids[$((i - 1))]}"; then
    echo "WRONG: journey $i failed at its start:"
    grep -v '^Failed to read\|^Setting default' "$work/out-$i"
    failures=$((failures + 1))
  fi
done
displays=$(cat "$work"/display-* 2>/dev/null | sort)
if [ "$(uniq <<<"$displays" | wc -l)" -ne "$count" ]; then
  echo "WRONG: $count journeys got the displays:" $displays
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "$count journeys started at once, each on a display of its own:" $displays
exit "$failures"
