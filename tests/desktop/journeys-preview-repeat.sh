#!/usr/bin/env bash
# Desktop journey of previews one after another on SANE's test device, whose previews are short:
# after each, the progress window has gone and stays gone, however soon after its showing the
# preview ended.
# Usage: journeys-preview-repeat.sh NAME [WM] [REPEATS]   (NAME as listed at the end; REPEATS 5
# when not given, or JOURNEY_REPEATS)
# Environment: TRIVOLAN_BIN (the program), JOURNEY_OUT (screenshots), TRIVOLAN_RESOURCE_DIR (optional).
JOURNEY=$1
JOURNEY_WM=${2:-openbox}
REPEATS=${3:-${JOURNEY_REPEATS:-5}}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journeys.sh
. "$here/journeys.sh"

# No progress window now, nor in the next looks for some seconds (a window that the window
# manager put back after its hiding is shown by then).
progress_gone_for() {
  local i
  for i in $(seq $(($1 * 5))); do
    find_window Pictavo 0 >/dev/null && return 1
    sleep 0.2
  done
  return 0
}

wm_running() { [ "$(ps -o state= -p "$wm_pid")" != T ]; }

# previews_then_close HOLD: REPEATS previews on SANE's test device, each judged by its progress
# window gone; with HOLD "held", the window manager is held still for a moment from each click
# on (as a busy machine leaves it without a processor), a different moment each time (up to half
# a second, or JOURNEY_WM_HELD seconds): the progress window is then shown, and often hidden,
# before the manager takes it on.
previews_then_close() {
  mkdir -p "$home/sane"
  echo test >"$home/sane/dll.conf"
  printf 'number_of_devices 1\ntest-picture "Color pattern"\n' >"$home/sane/test.conf"
  start_display wm
  start_app
  local w before n
  w=$(main_window)
  before=$(preview_picture "$w")
  for n in $(seq "$REPEATS"); do
    if [ "$1" = held ]; then
      # Let go by a process of its own, so that no failure here leaves the manager held.
      kill -STOP "$wm_pid"
      (sleep "${JOURNEY_WM_HELD:-0.$((RANDOM % 6))}"; kill -CONT "$wm_pid") &
    fi
    click_in "$w" "${PREVIEW[@]}"
    wait_until 5 wm_running || fail "the window manager was not let go"
    if [ "$n" -eq 1 ]; then
      wait_preview "$w" "$before" || fail "the first preview did not end"
    fi
    wait_until 120 progress_gone_for 3 || fail "the progress window stayed after preview $n"
    echo "preview $n: the progress window went" >&2
  done
  screenshot previews-done
  close_main
}

case "$JOURNEY" in
  previews_in_turn) previews_then_close on_time ;;
  preview_wm_late) previews_then_close held ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
