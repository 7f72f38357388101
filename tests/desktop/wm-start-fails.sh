#!/usr/bin/env bash
# The harness's own check: a journey whose window manager does not come stops at its start with
# the harness's message, before the program starts. Stand-ins take the manager's name on PATH:
# one that ends at once, one that never manages the screen, one that is another manager, and one
# that never manages the screen and will not end when asked (the journey's end kills it).
# Usage: wm-start-fails.sh WM   Environment: as journeys.sh.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wm=${1:-openbox}
other=openbox
[ "$wm" = openbox ] && other=icewm
stand_ins=$(mktemp -d "${TMPDIR:-/tmp}/wm-stand-in.XXXXXX")
trap 'rm -rf "$stand_ins"' EXIT
failures=0

# under_stand_in NAME STAND-IN-LINES...: the journey save_notice with a stand-in of those lines in
# the manager's place (given wm_seconds, 5 unless set, to manage the screen); its output in out,
# its exit status in status.
out="" status=0
under_stand_in() {
  local name=$1
  shift
  mkdir -p "$stand_ins/$name"
  printf '#!/bin/sh\n' >"$stand_ins/$name/$wm"
  printf '%s\n' "$@" >>"$stand_ins/$name/$wm"
  chmod +x "$stand_ins/$name/$wm"
  status=0
  out=$(PATH="$stand_ins/$name:$PATH" TMPDIR="$stand_ins" JOURNEY_WM_SECONDS=${wm_seconds:-5} JOURNEY_OUT="$JOURNEY_OUT/$name" \
    bash "$here/journeys.sh" save_notice "$wm" 2>&1) || status=$?
  printf '%s\n' "--- $name (exit status $status):" "$out"
}

# check NAME STAND-IN-BODY EXPECTED-MESSAGE [ALSO-SAID]
check() {
  under_stand_in "$1" "$2"
  if [ "$status" -eq 0 ] || ! grep -qF "FAILED (save_notice under $wm): $3" <<<"$out" ||
     grep -q "no main window" <<<"$out"; then
    echo "WRONG: $1 did not stop the journey at its start with: $3"
    failures=$((failures + 1))
  fi
  if [ -n "${4:-}" ] && ! grep -qF "$4" <<<"$out"; then
    echo "WRONG: $1 did not say: $4"
    failures=$((failures + 1))
  fi
  # What the screen showed when it stopped is left as a picture another reader opens.
  if ! identify "$JOURNEY_OUT/$1"/*-failure.png >/dev/null 2>&1; then
    echo "WRONG: $1 left no picture of the failure in $JOURNEY_OUT/$1"
    failures=$((failures + 1))
  fi
}

check ends-at-once 'echo "stand-in: refused to start" >&2; exit 3' \
  "the window manager $wm ended at its start (exit status 3"
check never-manages 'exec sleep 600' \
  "the window manager $wm did not manage the screen within 5 s"
check another-manager "exec $other" \
  "the window manager $wm did not manage the screen within 5 s"
# The test's own time-out (300 s) is well below the stand-in's 600 s: a journey that waited for
# it would fail here by time-out.
check deaf-to-the-end "trap '' TERM; exec sleep 600" \
  "the window manager $wm did not manage the screen within 5 s" \
  "did not end within 10 s of being asked: killed"
# A manager that loses its X connection at its first start (as one did once on a loaded machine,
# before the program ran) is started once more, and the journey goes on and says so; one that
# loses it again stops the journey.
real=$(command -v "$wm")
xio='echo "XIO:  fatal IO error 11 (Resource temporarily unavailable) on X server \"$DISPLAY\"" >&2; exit 1'
check xio-twice "$xio" "the window manager $wm ended at its start (exit status 1" "started again"
wm_seconds=30 under_stand_in xio-once "[ -e \"\$HOME/started-once\" ] && exec $real \"\$@\"" ": >\"\$HOME/started-once\"" "$xio"
if [ "$status" -ne 0 ] || ! grep -qF "journey: the window manager $wm lost its X connection at its start" <<<"$out"; then
  echo "WRONG: a manager that lost its X connection once was not started again, or the journey did not go on"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "every failed start stopped the journey with the harness's message"
exit "$failures"
