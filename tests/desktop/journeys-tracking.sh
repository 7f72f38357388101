#!/usr/bin/env bash
# Desktop journey of a click that activates a window: the save notice's OK, clicked while another
# program has the keyboard, answers it every time.
# Usage: journeys-tracking.sh NAME [WM] [REPEATS]   (REPEATS 10 when not given, or JOURNEY_REPEATS)
# Environment: as journeys.sh.
JOURNEY=$1
JOURNEY_WM=${2:-openbox}
REPEATS=${3:-${JOURNEY_REPEATS:-10}}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journeys.sh
. "$here/journeys.sh"

# A slow scan ends while the user types into another program; the save notice comes up without
# the keyboard, and the user clicks its OK: that click is the first the notice's window gets, and
# it answers the notice. REPEATS times.
journey_notice_first_click() {
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/slow-scanner.plist" start_app
  local n notice
  main_window >/dev/null
  start_other_program
  preview
  for n in $(seq "$REPEATS"); do
    click_in "$(main_window)" "${SCAN[@]}"
    # The user goes to the other program once the scan shows its progress: a window manager held
    # by a loaded machine would otherwise show it, with the keyboard, after the click there.
    find_window "$PROGRESS_TITLE" 30 >/dev/null || fail "round $n: no progress window after Scan"
    type_into_other a
    wait_files "$n" 'IMG_*' 120
    notice=$(find_box Scanner 30) || fail "no save notice after scan $n"
    active_is "$other_id" || fail "round $n: the save notice took the keyboard from the other program"
    [ "$n" -gt 1 ] || screenshot notice-inactive
    click_bottom "$notice" "${NOTICE_OK_FROM_BOTTOM[@]}"
    if ! box_gone Scanner 10; then
      screenshot "notice-stayed-$n"
      fail "round $n: the click on the inactive save notice's OK did not answer it"
    fi
    echo "round $n: the first click answered the save notice" >&2
  done
  # The program has the keyboard again after the click: Close ends it.
  close_main
}

case "$JOURNEY" in
  notice_first_click) journey_notice_first_click ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
