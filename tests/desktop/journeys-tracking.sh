#!/usr/bin/env bash
# Desktop journeys of a click that activates a window, and of a panel of its own size: the save
# notice's OK, clicked while another program has the keyboard, answers it every time; a floating
# panel the program sizes is offered no maximise by the window manager.
# Usage: journeys-tracking.sh NAME [WM] [REPEATS]   (REPEATS 10 when not given, or JOURNEY_REPEATS)
# Environment: as journeys.sh.
JOURNEY=$1
JOURNEY_WM=${2:-openbox}
REPEATS=${3:-${JOURNEY_REPEATS:-10}}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journeys.sh
. "$here/journeys.sh"

# A scan ends; the user clicks into another program, then on the save notice's OK: that click is
# the first the notice's window gets while inactive, and it answers the notice. REPEATS times.
journey_notice_first_click() {
  start_display wm
  start_app
  local w n notice
  w=$(main_window)
  start_other_program
  preview
  for n in $(seq "$REPEATS"); do
    click_in "$(main_window)" "${SCAN[@]}"
    wait_files "$n" 'IMG_*' 60
    notice=$(find_box Scanner 30) || fail "no save notice after scan $n"
    # The other program takes the keyboard: every key typed goes to it, none to the notice.
    type_into_other a
    active_is "$other_id" || fail "round $n: the other program lost the keyboard"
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

# allowed_actions WINDOW-ID: the actions the window manager lists for the window, once it lists
# any (it sets them as it takes the window on).
allowed_actions() {
  local actions=""
  for _ in $(seq 50); do
    actions=$(xprop -id "$1" -notype _NET_WM_ALLOWED_ACTIONS 2>/dev/null | grep -v 'not found' | sed 's/^[^=]*= *//')
    [ -n "$actions" ] && break
    sleep 0.2
  done
  echo "$actions"
}

# The TS-500's Color Balance, a floating panel laid out for one size: the window manager lists
# no maximise among its actions.
journey_panel_no_maximise() {
  start_display wm
  sed '7,42d' "$here/../../resources/devices/VirtualDevices.plist" >"$home/ts500.plist"
  grep -q '<string>TS500</string>' "$home/ts500.plist" && ! grep -q TS800 "$home/ts500.plist" ||
    fail "the TS-500 alone could not be taken from the shipped device file"
  TRIVOLAN_DEVICE_FILE="$home/ts500.plist" start_app
  local w q p id actions
  w=$(main_window)
  click_in "$w" "${ADVANCED_TAB[@]}"
  q=$(find_box Scanner 10) || fail "no question on the change of mode"
  click_bottom "$q" "${QUESTION_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "the question stayed after OK"
  wait_until 20 tab_selected "$(main_window)" "${ADVANCED_TAB_EDGE[@]}" || fail "the advanced tab is not shown"
  # shellcheck disable=SC2086
  click_in "$w" ${ADV_DIALOG_BUTTONS[0]}
  p=$(find_box "Color Balance" 20) || fail "no Color Balance window"
  id=${p%% *}
  screenshot color-balance
  actions=$(allowed_actions "$id")
  [ -n "$actions" ] || fail "the window manager lists no actions for Color Balance"
  [[ "$actions" != *_NET_WM_ACTION_MAXIMIZE* ]] || fail "Color Balance is offered a maximise ($actions)"
  click_bottom "$p" "${DIALOG_CLOSE_FROM_BOTTOM[@]}"
  box_gone "Color Balance" 10 || fail "Color Balance did not close"
  close_main
}

case "$JOURNEY" in
  notice_first_click) journey_notice_first_click ;;
  panel_no_maximise) journey_panel_no_maximise ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
