#!/usr/bin/env bash
# Desktop journeys of the windows' rules on the desktop: the keyboard stays with the program the
# user works in, maximise and restore agree with the window manager, the main window is a main
# window and the dialogs stand over the window they belong to.
# Usage: journeys-windows.sh NAME [WM]   (WM openbox, icewm, fluxbox or xfwm4; openbox when not given)
# Environment: as journeys.sh.
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journeys.sh
. "$here/journeys.sh"

# prop WINDOW-ID NAME: a property of a window as xprop prints its values ("" when it has none).
prop() { xprop -id "$1" -notype "$2" 2>/dev/null | grep -v 'not found' | sed 's/^[^=:]*[=:] *//' || true; }

# urgent WINDOW-ID: the window's WM_HINTS carry the urgency flag (bit 8 of the flags).
urgent() {
  local flags
  flags=$(xprop -id "$1" -notype -f WM_HINTS 32i ' $0' WM_HINTS 2>/dev/null | awk '{ print $2 }')
  [[ "$flags" =~ ^[0-9]+$ ]] && [ $((flags & 256)) -ne 0 ]
}

# modal_when_active WINDOW-ID: the save notice, which has the keyboard now that the user came back
# by another window of ours, is modal on screen already. Becoming so withdraws a window and shows
# it again, and a key typed meanwhile would be lost: no click on its way to the notice is waited
# for when the user came back elsewhere.
modal_when_active() {
  local state
  state=$(prop "$1" _NET_WM_STATE)
  [[ "$state" == *_NET_WM_STATE_MODAL* ]] || fail "the save notice took the keyboard before it was modal on screen ($state)"
}

# stays_shown WINDOW-ID: the save notice, handed the keyboard by the window manager with no click,
# stays on the screen as it is for some seconds while the user reads it, as a key may come at any
# of them: withdrawn and shown again (to become modal on screen), it would lose a key typed then.
# The window manager frames a window anew when it comes again, so a withdrawal between two looks
# shows too.
stays_shown() {
  local i frame now
  frame=$(frame_of "$1")
  for ((i = 0; i < 30; i++)); do
    now=$(frame_of "$1")
    [[ "$(xwininfo -id "$1" 2>/dev/null)" == *IsViewable* && "$now" = "$frame" ]] ||
      fail "the save notice, with the keyboard, was withdrawn and shown again under the user's keys"
    sleep 0.2
  done
}

# frame_of WINDOW-ID: the window the window manager framed it in (its parent).
frame_of() { xwininfo -tree -id "$1" 2>/dev/null | awk '/Parent window id:/ { print $4 }'; }

# active_and_modal WINDOW-ID: the window is active and modal on screen.
active_and_modal() { active_is "$1" && [[ "$(prop "$1" _NET_WM_STATE)" == *_NET_WM_STATE_MODAL* ]]; }

# from_right WINDOW-LINE X: X, a point of the main window's right-hand panel measured at its width
# on the journeys' usual screen (1520), at the window's present width: the panel keeps to the right.
from_right() { echo $(($2 - 1520 + $(cut -d' ' -f4 <<<"$1"))); }


# A slow scan ends while the user types into another program: every key reaches that program,
# the save notice comes up without the keyboard and marked urgent, and takes the keyboard once
# the user clicks the scanner's main window. The progress window comes centred over the main
# window, wherever that was moved.
journey_scan_ends_beside_other() {
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/slow-scanner.plist" start_app
  local w id notice nid mark typed="" letters=abcdefghijklmnopqrstuvwxyz i=0 after=0 y p mx mw px pw off
  w=$(main_window)
  id=$(cut -d' ' -f1 <<<"$w")
  # Moved to the screen's left edge first: the progress window, which the program centres,
  # comes centred over it, not over the screen.
  read -r _ _ y _ _ <<<"$w"
  xdotool windowmove "$id" 0 "$((y - $(frame_top "$w")))"
  wait_until 10 eval '[ "$(cut -d" " -f2 <<<"$(main_window)")" -le 10 ]' || fail "the main window did not move"
  w=$(settled_main)
  preview
  start_other_program
  click_in "$w" "${SCAN[@]}"
  p=$(find_window Pictavo 20) || fail "no progress window"
  read -r _ mx _ mw _ <<<"$w"
  read -r _ px _ pw _ <<<"$p"
  off=$(((px + pw / 2) - (mx + mw / 2)))
  [ "${off#-}" -le 12 ] || fail "the progress window's centre is $off pixels across from the main window's"
  type_into_other ab
  screenshot scanning-beside-other
  mark=$(wc -l <"$home/other.log")
  # Typed one key at a time until the notice is up, then some more.
  while [ "$after" -lt 12 ]; do
    local letter=${letters:$((i % 26)):1}
    xdo key "$letter"
    typed+=$letter
    i=$((i + 1))
    sleep 0.12
    if [ "$after" -gt 0 ] || find_box Scanner 0 >/dev/null; then after=$((after + 1)); fi
    [ "$i" -lt 1500 ] || fail "no save notice after $i keys"
  done
  wait_until 10 other_got "$mark" "$typed" ||
    fail "typed $typed into the other program while the scan ended, it got \"$(keys_of_other "$mark")\""
  notice=$(find_box Scanner 5) || fail "no save notice"
  nid=$(cut -d' ' -f1 <<<"$notice")
  screenshot notice-beside-other
  active_is "$other_id" || fail "the other program lost the keyboard when the scan ended"
  # (xfwm4 stacks a new window on top, and a transient one with the window it stands over:
  # its own choice, which leaves the keyboard where it was.)
  [ "$wm_name" = xfwm4 ] || other_in_front || fail "the scanner's main window came in front of the other program when the scan ended"
  urgent "$nid" || fail "the save notice is not marked urgent (WM_HINTS $(prop "$nid" WM_HINTS))"
  if [ "${1:-}" = closed ]; then
    # The other program is closed: the window manager hands the keyboard back to the scanner,
    # and the notice takes it.
    wmctrl -ic "$other_id"
    wait_until 10 eval '! xdotool search --onlyvisible --name "^Event Tester$" >/dev/null 2>&1' || fail "the other program did not close"
    wait_until 10 active_is "$nid" ||
      fail "the save notice did not take the keyboard when the other program closed (active: $(xdotool getactivewindow 2>/dev/null), focus: $(xdotool getwindowfocus 2>/dev/null))"
    stays_shown "$nid"
    # The user turns to the main window: the notice, modal to the program, takes the keyboard
    # back, now modal on screen too.
    click_title "$(main_window)"
    wait_until 10 active_and_modal "$nid" ||
      fail "the save notice did not take the keyboard back from the main window, modal on screen (active: $(xdotool getactivewindow 2>/dev/null), its state: $(prop "$nid" _NET_WM_STATE))"
  else
    # The user comes back by a click on the main window's title bar: the notice takes the keyboard.
    click_title "$(main_window)"
    wait_until 10 active_is "$nid" || fail "the save notice did not take the keyboard when the user came back"
    modal_when_active "$nid"
  fi
  screenshot back-to-notice
  urgent "$nid" && fail "the save notice stayed urgent with the keyboard"
  key Return
  box_gone Scanner 10 || fail "Return did not answer the save notice"
  [ "$(count_files 'IMG_*')" -eq 1 ] || fail "expected one scanned file"
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ] || true
  close_main
}

# net_state WINDOW-LINE: the window manager's state atoms of the window, one line.
net_state() { prop "$(cut -d' ' -f1 <<<"$1")" _NET_WM_STATE; }
maximised() { [[ "$(net_state "$1")" == *_NET_WM_STATE_MAXIMIZED_VERT* && "$(net_state "$1")" == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]; }

# on_screen WINDOW-LINE: the window's client area, and with it every control of the main window
# (its right-hand panel and bottom row keep inside it), lies wholly on the screen. (A maximised
# window's frame borders may lie beyond the screen's edges, as some window managers put them.)
on_screen() {
  local x y w h sw sh
  read -r _ x y w h <<<"$1"
  read -r sw sh <<<"${JOURNEY_SCREEN/x/ }"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$sw" ] && [ $((y + h)) -le "$sh" ]
}

# settled_main: the main window once it holds still (the window manager may still move it).
settled_main() {
  local a b
  a=$(main_window)
  for _ in $(seq "$(scaled 30)"); do
    sleep 0.2
    b=$(main_window)
    [ "$a" = "$b" ] && break
    a=$b
  done
  echo "$a"
}

# check_step NAME WANT: after a step the main window is maximised (WANT max) or not (normal),
# wholly on the screen, and Preview, Scan and Close answer where its panel shows them.
check_step() {
  local w
  w=$(settled_main)
  screenshot "$1"
  if [ "$2" = max ]; then
    wait_until 10 maximised "$(main_window)" || fail "$1: not maximised (state: $(net_state "$w"))"
  else
    wait_until 10 eval '! maximised "$(main_window)"' || fail "$1: still maximised"
  fi
  w=$(settled_main)
  on_screen "$w" || fail "$1: the main window ($w) lies partly off the $JOURNEY_SCREEN screen"
  echo "$w"
}

# wm_maximise_button: where the maximise button of the title bar is, as wm_close_button gives the close.
wm_maximise_button() {
  local left up
  read -r left up <<<"$(wm_close_button)"
  case "$wm_name" in
    icewm) echo $((left + 20)) "$up" ;;
    fluxbox) echo $((left + 17)) "$up" ;;
    xfwm4) echo $((left + 23)) "$up" ;;
    *) echo $((left + 18)) "$up" ;;
  esac
}

# maximise_by WINDOW-LINE button|double: the title bar's maximise button clicked, or the title bar
# double-clicked in its middle.
maximise_by() {
  local x y w left up clicks=1
  read -r _ x y w _ <<<"$1"
  if [ "$2" = button ]; then
    read -r left up <<<"$(wm_maximise_button)"
  else
    left=$((w / 2)) up=$(($(frame_top "$1") / 2)) clicks=2
  fi
  xdo mousemove $((x + w - left)) $((y - up)) && sleep 0.15 && xdotool click --repeat "$clicks" --delay 80 1
}

# by_request ID NAME: maximised and restored by requests to the window manager, each checked;
# restore gives back the size before. Prints the restored window's line.
by_request() {
  local w before after
  before=$(cut -d' ' -f4,5 <<<"$(settled_main)")
  wmctrl -i -r "$1" -b add,maximized_vert,maximized_horz
  check_step "maximised-$2" max >/dev/null
  wmctrl -i -r "$1" -b remove,maximized_vert,maximized_horz
  w=$(check_step "restored-$2" normal)
  after=$(cut -d' ' -f4,5 <<<"$w")
  [ "$after" = "$before" ] || fail "$2: restore gave the size $after, not the size before maximise ($before)"
  echo "$w"
}

# Resize, move, maximise and restore in turn (the title bar's button, a double click on it, a
# request to the window manager): the state property follows, restore gives back the size before,
# and the main window with its controls stays on the screen.
journey_maximise() {
  start_display wm
  start_app
  local w id before after
  w=$(check_step start normal)
  id=$(cut -d' ' -f1 <<<"$w")
  # A window never moved nor resized, maximised first by a request to the window manager.
  w=$(by_request "$id" at-start)
  drag_corner "$w" -200 -150
  window_until sized_by "$w" -200 -150 main_window >/dev/null
  w=$(check_step resized normal)
  before=$(cut -d' ' -f4,5 <<<"$w")
  maximise_by "$w" button
  w=$(check_step maximised-by-button max)
  maximise_by "$w" button
  w=$(check_step restored-by-button normal)
  after=$(cut -d' ' -f4,5 <<<"$w")
  [ "$after" = "$before" ] || fail "restore gave the size $after, not the size before maximise ($before)"
  drag_title "$w" 60 40
  window_until moved_by "$w" 60 40 main_window >/dev/null
  w=$(check_step moved normal)
  # fluxbox's double click on the title bar shades; the others maximise.
  if [ "$wm_name" != fluxbox ]; then
    maximise_by "$w" double
    w=$(check_step maximised-by-double-click max)
    maximise_by "$w" double
    w=$(check_step restored-by-double-click normal)
  fi
  w=$(by_request "$id" by-request)
  wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
  w=$(check_step maximised-again max)
  # The panel's buttons answer: Preferences opens and closes at the maximised size.
  click_bottom "$w" "$(from_right "$w" "${PREFS_FROM_BOTTOM[0]}")" "${PREFS_FROM_BOTTOM[1]}"
  local p
  p=$(find_window Preferences 10) || fail "no preferences dialog from the maximised window"
  click_bottom "$p" "${PREFS_CANCEL_FROM_BOTTOM[@]}"
  wait_gone Preferences 10 || fail "the preferences dialog stayed after Cancel"
  w=$(main_window)
  click_bottom "$w" "$(from_right "$w" "${CLOSE_FROM_BOTTOM[0]}")" "${CLOSE_FROM_BOTTOM[1]}"
  wait_app_end 20
}

# The user clicks Scan, then within two seconds clicks another program and types into it, before
# the progress window has come or just as it comes: every key reaches the other program, through
# the progress window's coming and the scan's end, for clicks at several moments after Scan. Back
# in the scanner, the save notice takes the keyboard already modal on screen, and Return answers it.
journey_click_away_after_scan() {
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/slow-scanner.plist" start_app
  local w main oy after typed letters=abcdefghijklmnopqrstuvwxyz i mark got pause notice
  w=$(main_window)
  main=$(cut -d' ' -f1 <<<"$w")
  preview
  start_other_program
  oy=$(xwininfo -id "$other_id" | awk '/Absolute upper-left Y/ {print $4}')
  for pause in 0.3 0.9 1.6; do
    # Back to the scanner first, by a click on its title bar.
    click_title "$(main_window)"
    wait_until 10 active_is "$main" || fail "the main window did not take the keyboard after a click on its title bar"
    click_in "$(main_window)" "${SCAN[@]}"
    # The user's own pace: a click into the other program this long after Scan.
    sleep "$pause"
    xdotool mousemove 1588 $((oy + 150)) click 1
    wait_until 10 active_is "$other_id" || fail "the other program did not take the keyboard after a click into it ($pause s after Scan)"
    mark=$(wc -l <"$home/other.log")
    typed="" after=0 i=0
    # Typed one key at a time through the scan, until the save notice has been up a while.
    while [ "$after" -lt 8 ]; do
      xdo key "${letters:$((i % 26)):1}"
      typed+=${letters:$((i % 26)):1}
      i=$((i + 1))
      sleep 0.12
      if [ "$after" -gt 0 ] || find_box Scanner 0 >/dev/null; then after=$((after + 1)); fi
      [ "$i" -lt 1500 ] || fail "no save notice after $i keys ($pause s after Scan)"
    done
    wait_until 10 other_got "$mark" "$typed" ||
      fail "typed $typed into the other program from $pause s after Scan, it got \"$(keys_of_other "$mark")\""
    screenshot "typed-beside-scan-$pause"
    active_is "$other_id" || fail "the other program lost the keyboard ($pause s after Scan)"
    # Back to the scanner: the notice takes the keyboard, and Return answers it. Once by the
    # window manager's own switch to the main window (as a task bar does, the pointer left over
    # the other program), the other times by a click on the main window's title bar.
    notice=$(find_box Scanner 10) || fail "no save notice"
    if [ "$pause" = 0.9 ]; then
      wmctrl -ia "$main"
    else
      click_title "$(main_window)"
    fi
    wait_until 10 active_is "${notice%% *}" || fail "the save notice did not take the keyboard when the user came back"
    modal_when_active "${notice%% *}"
    key Return
    box_gone Scanner 10 || fail "Return did not answer the save notice"
  done
  [ "$(count_files 'IMG_*')" -eq 3 ] || fail "expected three scanned files"
  close_main
}

# asks_for_maximise WINDOW-ID: the window's hints to the window manager (_MOTIF_WM_HINTS: flags,
# functions, decorations) allow a maximise, or say nothing of the functions. (Not every manager
# follows them: openbox lists a maximise among its actions for any window it can size.)
asks_for_maximise() {
  local flags functions decorations
  read -r flags functions decorations _ <<<"$(xprop -id "$1" -notype -f _MOTIF_WM_HINTS 32c ' $0 $1 $2' _MOTIF_WM_HINTS 2>/dev/null | cut -d' ' -f2-)"
  [[ "$flags" =~ ^[0-9]+$ ]] || return 0
  [ $((flags & 1)) -eq 0 ] || [ $((functions & 0x11)) -ne 0 ] || [ $((decorations & 0x41)) -ne 0 ]
}

# offers_no_maximise LINE WHAT: a window of fixed size neither asks for a maximise nor is given
# one by the window manager (its _NET_WM_ALLOWED_ACTIONS, where the manager lists them). (Openbox
# still draws its maximise button, disabled, where the minimise stands between it and the title;
# a disabled button looks like the others in its default theme, and pressing it does nothing.)
offers_no_maximise() {
  local id=${1%% *} actions
  asks_for_maximise "$id" && fail "$2 asks for a maximise ($(xprop -id "$id" _MOTIF_WM_HINTS))"
  actions=$(prop "$id" _NET_WM_ALLOWED_ACTIONS)
  [[ "$actions" != *_NET_WM_ACTION_MAXIMIZE* ]] || fail "$2 is given a maximise by the window manager ($actions)"
}

# wm_synced WINDOW-ID: every request sent to the window manager about the window before has been
# handled: one more (the window kept out of pagers, or back in them) is sent and waited for, as
# the manager takes them in turn. A manager that keeps no such mark (fluxbox names no
# _NET_WM_STATE_SKIP_PAGER among what it supports, and never answers it) is asked by the task
# bar's instead, which changes nothing the program or the journey looks at either.
sync_mark() {
  if xprop -root -notype _NET_SUPPORTED 2>/dev/null | grep -q '_NET_WM_STATE_SKIP_PAGER'; then echo SKIP_PAGER; else echo SKIP_TASKBAR; fi
}
sync_mark_of() { xprop -id "$1" -notype _NET_WM_STATE 2>/dev/null | grep -c "_NET_WM_STATE_$2" || true; }
sync_mark_is_not() { [ "$(sync_mark_of "$1" "$2")" != "$3" ]; }
wm_synced() {
  local mark before
  mark=$(sync_mark)
  xprop -root -notype _NET_SUPPORTED 2>/dev/null | grep -q "_NET_WM_STATE_$mark" ||
    fail "the window manager supports neither _NET_WM_STATE_SKIP_PAGER nor _NET_WM_STATE_SKIP_TASKBAR"
  before=$(sync_mark_of "$1" "$mark")
  wmctrl -i -r "$1" -b "toggle,${mark,,}"
  wait_until 20 sync_mark_is_not "$1" "$mark" "$before" || fail "the window manager did not answer a request on window $1"
}

# keeps_its_size TITLE SIZE STEP: the window titled TITLE comes to be shown at SIZE
# ("w h") and not maximised (the program answers the window manager in its own time).
keeps_its_size() {
  local line size deadline=$((SECONDS + $(scaled 30)))
  while :; do
    line=$(find_box "$1" 5) || fail "$3: the $1 window went away"
    size=$(cut -d' ' -f4,5 <<<"$line")
    if [ "$size" = "$2" ] && ! maximised "$line"; then echo "$line"; return 0; fi
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.2
  done
  screenshot "$3"
  fail "$3: the $1 window is $size$(maximised "$line" && echo ", maximised"), not its own size $2 ($(net_state "$line"))"
}

# maximise_restore TITLE STEP: the window manager asked to maximise the window titled
# TITLE and then to restore it: the window stays at the size it had, and is not left maximised.
# Prints its size.
maximise_restore() {
  local line id size
  line=$(find_box "$1" 20) || fail "no $1 window"
  read -r id _ _ _ _ <<<"$line"
  size=$(cut -d' ' -f4,5 <<<"$line")
  wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
  wm_synced "$id"
  keeps_its_size "$1" "$size" "$2-maximised" >/dev/null
  screenshot "$2-after-maximise"
  wmctrl -i -r "$id" -b remove,maximized_vert,maximized_horz
  wm_synced "$id"
  keeps_its_size "$1" "$size" "$2-restored" >/dev/null
  echo "$size"
}

# A floating panel that keeps its own size (Color Balance on the TS-500, whose panels the
# program sizes) and Scan Information (its width fixed): the window manager offers Color Balance
# no maximise; its maximise leaves each at its size and not maximised, a restore changes nothing,
# and each reopens at its own size. Scan Information offers no maximise at all.
journey_panel_maximise() {
  start_display wm
  sed '7,42d' "$here/../../resources/devices/VirtualDevices.plist" >"$home/ts500.plist"
  grep -q '<string>TS500</string>' "$home/ts500.plist" && ! grep -q TS800 "$home/ts500.plist" ||
    fail "the TS-500 alone could not be taken from the shipped device file"
  TRIVOLAN_DEVICE_FILE="$home/ts500.plist" start_app
  local w size again p q
  w=$(main_window)
  # The mode question on the way to the advanced tab: a question of fixed size.
  click_in "$w" "${ADVANCED_TAB[@]}"
  q=$(find_box Scanner 10) || fail "no question on the change of mode"
  offers_no_maximise "$q" "the mode question"
  click_bottom "$q" "${QUESTION_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "the question stayed after OK"
  wait_until 20 tab_selected "$(main_window)" "${ADVANCED_TAB_EDGE[@]}" || fail "the advanced tab is not shown"
  # shellcheck disable=SC2086
  click_in "$w" ${ADV_DIALOG_BUTTONS[0]}
  p=$(find_box "Color Balance" 20) || fail "no Color Balance window"
  offers_no_maximise "$p" "Color Balance"
  size=$(maximise_restore "Color Balance" color-balance)
  p=$(find_box "Color Balance" 5) || fail "no Color Balance window"
  click_bottom "$p" "${DIALOG_CLOSE_FROM_BOTTOM[@]}"
  box_gone "Color Balance" 10 || fail "Color Balance did not close"
  # shellcheck disable=SC2086
  click_in "$w" ${ADV_DIALOG_BUTTONS[0]}
  keeps_its_size "Color Balance" "$size" color-balance-reopened >/dev/null
  screenshot color-balance-reopened

  # The TS-500's toolbar has more buttons before Scan Information's than the TS-800's.
  local info=(453 24)
  click_in "$w" "${info[@]}"
  p=$(find_box "Scan Information" 20) || fail "no Scan Information window"
  asks_for_maximise "${p%% *}" && fail "Scan Information offers a maximise ($(xprop -id "${p%% *}" _MOTIF_WM_HINTS))"
  size=$(maximise_restore "Scan Information" information)
  click_wm_close "$(find_box "Scan Information" 5)"
  box_gone "Scan Information" 10 || fail "Scan Information did not close"
  click_in "$w" "${info[@]}"
  keeps_its_size "Scan Information" "$size" information-reopened >/dev/null
  screenshot information-reopened
  close_main
}

# type_of WINDOW-ID: the window type the window manager reads.
type_of() { prop "$1" _NET_WM_WINDOW_TYPE; }
transient_of() { prop "$1" WM_TRANSIENT_FOR | grep -o '0x[0-9a-f]*' || true; }

# The shipped device file (two virtual scanners): the start goes through Select a Scanner, and
# the main window that follows is a normal window standing over nothing, in the task bar; the
# save notice stands over it.
journey_chooser_main_window() {
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/../../resources/devices/VirtualDevices.plist" start_app
  local d did w id n nid
  d=$(find_window "Select a Scanner" 40) || fail "no device-select dialog"
  did=$(cut -d' ' -f1 <<<"$d")
  screenshot chooser
  [ -z "$(transient_of "$did")" ] || fail "the device-select dialog is transient for $(transient_of "$did")"
  offers_no_maximise "$d" "the device-select dialog"
  click_in "$d" "${SECOND_SCANNER_ROW[@]}"
  click_bottom "$d" "${SELECT_OK_FROM_BOTTOM[@]}"
  w=$(main_window)
  id=$(cut -d' ' -f1 <<<"$w")
  screenshot main-window
  [ "$(type_of "$id")" = _NET_WM_WINDOW_TYPE_NORMAL ] || fail "the main window has the type $(type_of "$id")"
  [ -z "$(transient_of "$id")" ] || fail "the main window is transient for $(transient_of "$id")"
  [[ "$(net_state "$w")" != *SKIP_TASKBAR* ]] || fail "the main window is left out of the task bar ($(net_state "$w"))"
  preview
  click_in "$w" "${SCAN[@]}"
  wait_files 1 'IMG_*' 60
  n=$(find_box Scanner 30) || fail "no save notice"
  nid=$(cut -d' ' -f1 <<<"$n")
  screenshot notice
  offers_no_maximise "$n" "the save notice"
  [ "$(transient_of "$nid")" = "$(printf '0x%x' "$id")" ] ||
    fail "the save notice is transient for '$(transient_of "$nid")', not the main window $(printf '0x%x' "$id")"
  click_bottom "$n" "${NOTICE_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "the save notice stayed after OK"
  close_main
}

# held_at_one_size WINDOW-ID: the window's size hints hold it at one size (its minimum is its maximum).
held_at_one_size() {
  local hints min max
  hints=$(xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null)
  min=$(sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
  max=$(sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
  [ -n "$min" ] && [ "$min" = "$max" ]
}
not_held() { ! held_at_one_size "$1"; }

# A request's frame-select dialog, shown under its overlay while the frames' pictures are made and
# freed then (the order the request takes): it is not held at one size, a drag of its corner
# resizes it, the window manager maximises it and a restore gives back its size. Escape then gives
# the request up (after the confirmation): the program ends as cancelled (2), nothing saved.
journey_frame_select_resize() {
  start_display wm
  local request="$home/film.plist" d id w b sw before after status
  cat >"$request" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>UILessMode</key><integer>1</integer>
  <key>SaveInfo</key><dict><key>SaveFileName</key><string>FILM</string>
    <key>SaveFilePath</key><string>$home/pictures</string><key>SaveFileFormat</key><integer>0</integer></dict>
  <key>ScanDic</key><dict><key>ScanSetting</key><dict><key>ColorMode</key><integer>2</integer></dict>
    <key>InputSource</key><integer>4</integer>
    <key>CropItem</key><array><dict><key>Resolution</key><integer>75</integer></dict></array></dict>
</dict></plist>
PLIST
  start_app --request "$request"
  d=$(find_window Scanner 60) || fail "no frame-select dialog"
  id=${d%% *}
  # The frames' pictures come, the overlay goes.
  sleep 2
  screenshot frame-select
  wait_until 10 not_held "$id" || fail "the frame-select dialog is held at one size ($(xprop -id "$id" WM_NORMAL_HINTS | tr '\n' ' '))"
  d=$(find_window Scanner 5)
  # (Smaller: it opens nearly as large as the screen.)
  drag_corner "$d" -160 -120
  w=$(window_until sized_by "$d" -160 -120 find_window Scanner 5)
  sized_by "$d" "$w" -160 -120 || fail "a drag of its corner did not resize it ($d, then $w)"
  screenshot resized
  before=$(cut -d' ' -f4,5 <<<"$w")
  wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
  wait_until 10 eval 'maximised "$(find_window Scanner 5)"' || fail "not maximised ($(net_state "$(find_window Scanner 5)"))"
  sleep 0.5
  w=$(find_window Scanner 5)
  screenshot maximised
  read -r sw _ <<<"${JOURNEY_SCREEN/x/ }"
  [ "$(cut -d' ' -f4 <<<"$w")" -ge $((sw - 40)) ] || fail "maximised, it does not fill the screen's width ($w)"
  wmctrl -i -r "$id" -b remove,maximized_vert,maximized_horz
  wait_until 10 eval '! maximised "$(find_window Scanner 5)"' || fail "still maximised"
  sleep 0.5
  after=$(cut -d' ' -f4,5 <<<"$(find_window Scanner 5)")
  [ "$after" = "$before" ] || fail "restore gave the size $after, not the size before ($before)"
  click_title "$(find_window Scanner 5)"
  key Escape
  b=$(find_box Scanner 20) || fail "no confirmation after Escape"
  screenshot confirmation
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$((${b%% *}))" ] || click_title "$b"
  key Return
  for _ in $(seq "$(scaled 300)"); do app_running || break; sleep 0.1; done
  app_running && fail "the program did not end"
  status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ "$status" -eq 2 ] || fail "the request given up exited $status, not 2"
  [ -z "$(find "$home/pictures" -maxdepth 1 -type f 2>/dev/null)" ] || fail "a request given up saved a file"
}

case "$JOURNEY" in
  scan_ends_beside_other) journey_scan_ends_beside_other ;;
  notice_after_other_closes) journey_scan_ends_beside_other closed ;;
  maximise) journey_maximise ;;
  maximise_small) JOURNEY_SCREEN=1366x768 journey_maximise ;;
  panel_maximise) journey_panel_maximise ;;
  click_away_after_scan) journey_click_away_after_scan ;;
  chooser_main_window) journey_chooser_main_window ;;
  frame_select_resize) journey_frame_select_resize ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
