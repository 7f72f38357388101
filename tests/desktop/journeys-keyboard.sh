# Desktop journeys of the keyboard alone, and of a second start on the same settings folder.
# Sourced by journeys.sh, whose points and steps they use; run through it (journeys.sh NAME WM).


# Where the main window shows its controls: the toolbar along the top (MAIN_TOOLBAR_HEIGHT high)
# and the panel along the right edge (MAIN_PANEL_WIDTH wide, kept to that edge whatever the
# window's width). The preview area between them moves by itself while a crop frame is up (its
# dashes shift five times a second), so a look for the ring's move watches these parts alone:
# the whole window shows a change within a fifth of a second whether the key has been handled
# yet or not, and on a busy machine the next Tab then took the ring past a control before the
# journey had seen it there.
MAIN_TOOLBAR_HEIGHT=50
MAIN_PANEL_WIDTH=340

# The main window's id, as the journey last found it (controls_of_main): the window whose ring is
# watched in its controls' parts; any other window is watched whole.
main_id=""

# controls_of_main WINDOW-LINE: the window is the main window, watched in its controls' parts.
controls_of_main() { read -r main_id _ <<<"$1"; }

# ring_look WINDOW-LINE: what the parts of the window where the focus ring shows look like, one
# checksum a line.
ring_look() {
  local id ww wh
  read -r id _ _ ww wh <<<"$1"
  if [ "$id" = "$main_id" ]; then
    region_sums "$1" 0 0 $((ww - MAIN_PANEL_WIDTH)) "$MAIN_TOOLBAR_HEIGHT" $((ww - MAIN_PANEL_WIDTH)) 0 "$MAIN_PANEL_WIDTH" "$wh"
  else
    region_sum "$1" 0 0 "$ww" "$wh"
  fi
}

# ring_moved WINDOW-LINE BEFORE: those parts show something other than BEFORE, and the same at
# the next look. A repaint may reach the screen in more than one piece (the control the ring
# leaves, then the one it comes to), and a look between the two would read neither.
ring_moved() {
  local now
  now=$(ring_look "$1")
  [ "$now" != "$2" ] && [ "$now" = "$(ring_look "$1")" ]
}

# tab_to WINDOW-LINE X Y W H: Tab until the control in that box of the window shows the focus ring
# (what the box shows changes as the ring comes; nothing else moves while the mouse rests). The box
# is read first once the window holds still: a window just shown may still be drawing its controls.
tab_to() {
  local base
  window_still "$1"
  base=$(region_sum "$@")
  for _ in $(seq "$(scaled 60)"); do
    tab_shown "$1"
    [ "$(region_sum "$@")" != "$base" ] && return 0
  done
  return 1
}

# window_still WINDOW-LINE: where the window shows the focus ring (ring_look) it shows the same in
# two looks half a second apart (20 s at most: a window that never holds still fails the step
# that needs it).
window_still() {
  local now last=""
  for _ in $(seq "$(scaled 40)"); do
    now=$(ring_look "$1")
    [ "$now" = "$last" ] && return 0
    last=$now
    sleep 0.5
  done
}

# tab_shown WINDOW-LINE [KEY]: one Tab (or KEY), then the window watched where the ring shows
# until the ring's move is drawn whole (ring_moved), for 3 s at most, as a stop drawn with no ring
# shows none. A look a fixed time after the key reads a window that, on a busy machine, may not
# have drawn the move yet, and the next Tab then takes the ring past a control before the journey
# has seen it there.
tab_shown() {
  local before
  before=$(ring_look "$1")
  xdo key "${2:-Tab}"
  wait_until 3 ring_moved "$1" "$before" || true
}

# tab_lights WINDOW-LINE BOX BASE [STOP-BOX STOP-BASE]: Tab until the box shows something other than
# its BASE (the focus ring came), at most 80 presses; prints how many it took. Fails (status 2)
# when the ring leaves STOP-BOX and comes back to it first: Tab went past the box's place in the
# round.
tab_lights() {
  local n left=""
  for n in $(seq 80); do
    tab_shown "$1"
    local box stop
    # shellcheck disable=SC2086
    { read -r box; read -r stop; } < <(region_sums "$1" $2 ${4:-})
    [ "$box" != "$3" ] && { echo "$n"; return 0; }
    if [ -n "${4:-}" ]; then
      if [ "$stop" = "$5" ]; then left=1; elif [ -n "$left" ]; then return 2; fi
    fi
  done
  return 1
}

# tab_round WINDOW-LINE WINDOW-NAME NAME=BOX...: with nothing moving in the window, Tab reaches the
# named controls in the order given (reading order), one after the other within one round, and
# comes back round to the first; Shift+Tab from the first reaches the last named control first,
# which keeps the focus.
tab_round() {
  local w=$1 where=$2 named i n round=0
  shift 2
  local names=() boxes=() bases=()
  for named in "$@"; do
    names+=("${named%%=*}")
    boxes+=("${named#*=}")
  done
  # What each control shows without the ring: of three looks, one Tab apart, the one it shows at
  # least twice (the ring is on it at one look at most). First, nothing else may change there.
  local looks=()
  window_still "$w"
  # shellcheck disable=SC2068
  looks+=("$(region_sums "$w" ${boxes[@]} | tr '\n' ' ')")
  for _ in 1 2; do
    tab_shown "$w"
    # shellcheck disable=SC2086
    looks+=("$(region_sums "$w" ${boxes[@]} | tr '\n' ' ')")
  done
  local a b c
  for i in "${!boxes[@]}"; do
    a=$(cut -d' ' -f$((i + 1)) <<<"${looks[0]}")
    b=$(cut -d' ' -f$((i + 1)) <<<"${looks[1]}")
    c=$(cut -d' ' -f$((i + 1)) <<<"${looks[2]}")
    if [ "$a" = "$b" ] || [ "$a" = "$c" ]; then bases+=("$a"); else bases+=("$b"); fi
  done
  tab_lights "$w" "${boxes[0]}" "${bases[0]}" >/dev/null || fail "$where: Tab did not reach ${names[0]}"
  screenshot "$(tr ' ' '-' <<<"$where")-${names[0]}"
  for i in $(seq 1 $((${#boxes[@]} - 1))); do
    n=$(tab_lights "$w" "${boxes[$i]}" "${bases[$i]}" "${boxes[0]}" "${bases[0]}") ||
      fail "$where: Tab did not reach ${names[$i]} after ${names[$((i - 1))]} before coming back to ${names[0]}"
    round=$((round + n))
  done
  screenshot "$(tr ' ' '-' <<<"$where")-${names[-1]}"
  n=$(tab_lights "$w" "${boxes[0]}" "${bases[0]}") || fail "$where: Tab did not come back round to ${names[0]}"
  round=$((round + n))
  echo "$where: $round stops in a round of Tab"
  # Back from the first control: the last one named lights before the one named before it.
  for _ in $(seq 80); do
    tab_shown "$w" shift+Tab
    local last before_last
    # shellcheck disable=SC2086
    { read -r last; read -r before_last; } < <(region_sums "$w" ${boxes[-1]} ${boxes[-2]})
    [ "$last" != "${bases[-1]}" ] && return 0
    [ "$before_last" != "${bases[-2]}" ] && fail "$where: Shift+Tab from ${names[0]} reached ${names[-2]} before ${names[-1]}"
  done
  fail "$where: Shift+Tab from ${names[0]} did not reach ${names[-1]}"
}

# other_program: another program's window over the whole screen, shown and clicked into (at its
# left edge, which our windows leave free); its window id in other_id.
other_pid="" other_id=""
other_program() {
  [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null
  xev -geometry 1600x1200+0+0 >/dev/null 2>&1 &
  other_pid=$!
  other_shown || fail "the other program showed no window"
  xdo mousemove 15 600 && sleep 0.15 && xdo click 1
  wait_active "$other_id" || fail "the other program did not take the keyboard on a click into it"
}

# top_frame ID: the window that holds ID among the root window's children (the window manager's
# frame around it, or ID itself), as xwininfo writes ids.
top_frame() {
  local w root parent
  w=$(printf '0x%x' "$1")
  root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
  for _ in $(seq 10); do
    parent=$(xwininfo -id "$w" -tree 2>/dev/null | awk '/Parent window id:/ { print $4 }')
    [ -n "$parent" ] || return 1
    [ "$parent" = "$root" ] && { echo "$w"; return 0; }
    w=$parent
  done
  return 1
}

# above ID1 ID2: ID1 is above ID2 as the X server stacks them (their frames among the root
# window's children, which xwininfo lists from the top). _NET_CLIENT_LIST_STACKING would not do:
# fluxbox keeps it in the order the windows were mapped, whatever is raised after.
above() {
  local f1 f2 order i1 i2
  f1=$(top_frame "$1") && f2=$(top_frame "$2") || return 1
  order=$(xwininfo -root -children | awk '/^ +0x/ { print $1 }')
  i1=$(grep -nx "$f1" <<<"$order" | cut -d: -f1 || true)
  i2=$(grep -nx "$f2" <<<"$order" | cut -d: -f1 || true)
  [ -n "$i1" ] && [ -n "$i2" ] && [ "$i1" -lt "$i2" ]
}

# second_start_hands_over: the program started again on the same settings ends by itself, at once
# and successfully, and the first one is left running.
second_start_hands_over() {
  local first=$app_pid second
  start_app
  second=$app_pid
  app_pid=$first
  for _ in $(seq "$(scaled 200)"); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$second" 2>/dev/null && { kill -9 "$second"; fail "the second start did not end"; }
  wait "$second" || fail "the second start ended with a failure"
  app_running || fail "the first program ended on the second start"
}

# wait_active ID: the window manager's active window becomes ID.
wait_active() { wait_until 5 active_is "$1"; }

# (n) a second start on the same settings folder: the running program's main window comes to the
# front, above the other program that had covered it, and takes the keyboard; the second process
# ends; one main window remains. With Preferences up, Preferences comes with it, above it.
journey_second_start() {
  start_display wm
  start_app
  local w main p prefs
  w=$(main_window)
  read -r main _ <<<"$w"
  opened Scanner window
  other_program
  screenshot covered
  second_start_hands_over
  w=$(main_window)
  read -r main _ <<<"$w"
  wait_active "$main" || fail "the main window did not come to the front (active: $(xdotool getactivewindow))"
  wait_until 10 above "$main" "$other_id" || fail "the main window is not above the other program"
  screenshot main-in-front
  # Nothing over the main window here: every window titled so is a main window.
  [ "$(windows | awk '$6 == "Scanner"' | wc -l)" -eq 1 ] || fail "not one main window: $(windows)"
  # With a modal window up.
  click_bottom "$w" "${PREFS_FROM_BOTTOM[@]}"
  p=$(find_window Preferences 10) || fail "no preferences dialog"
  read -r prefs _ <<<"$p"
  other_program
  screenshot covered-with-preferences
  second_start_hands_over
  w=$(main_window)
  read -r main _ <<<"$w"
  p=$(find_window Preferences 10) || fail "Preferences went away"
  read -r prefs _ <<<"$p"
  wait_active "$prefs" || fail "Preferences did not come to the front (active: $(xdotool getactivewindow))"
  wait_until 10 above "$prefs" "$main" || fail "Preferences is not above the main window"
  wait_until 10 above "$main" "$other_id" || fail "the main window is not above the other program"
  screenshot preferences-in-front
  kill "$other_pid" 2>/dev/null
  click_bottom "$p" "${PREFS_CANCEL_FROM_BOTTOM[@]}"
  wait_gone Preferences 10 || fail "the preferences dialog stayed after Cancel"
  close_main
}

# (m) keyboard only: Tab to Preview and Space; a round of Tab through the basic tab in reading
# order; Tab to Scan and Space, Return on the save notice; Preferences opened by Tab and Space and
# left by Escape; the program closed by Tab and Space.
journey_keyboard() {
  start_display wm
  start_app
  local w p
  w=$(main_window)
  controls_of_main "$w"
  opened Scanner window
  screenshot start
  tab_to "$w" "${PREVIEW_BOX[@]}" || fail "Tab did not reach Preview"
  screenshot preview-focused
  local before; before=$(preview_picture "$w")
  key space
  wait_preview "$w" "$before" || fail "Space on Preview did not preview: $preview_unended"
  # The image corrections come with the preview.
  wait_blue_button "$w" "${PREVIEW[@]}" 60 || fail "the preview did not end"
  screenshot previewed
  tab_round "$w" "basic tab" Source="${SOURCE_BOX[*]}" Preview="${PREVIEW_BOX[*]}" \
    Destination="${DESTINATION_BOX[*]}" "Output Size=${OUTPUT_SIZE_BOX[*]}" \
    "Restore Faded Colors=${RESTORE_FADED_BOX[*]}" Scan="${SCAN_BOX[*]}" Preferences="${PREFS_BOX[*]}" \
    Close="${CLOSE_BOX[*]}"
  tab_to "$w" "${SCAN_BOX[@]}" || fail "Tab did not reach Scan"
  screenshot scan-focused
  key space
  wait_files 1 'IMG_*' 60
  find_box Scanner 30 >/dev/null || fail "no save notice after the scan"
  screenshot save-notice
  key Return
  box_gone Scanner 10 || fail "Return left the save notice open"
  opened Scanner window
  tab_to "$w" "${PREFS_BOX[@]}" || fail "Tab did not reach Preferences"
  key space
  p=$(find_window Preferences 10) || fail "Space on Preferences opened no dialog"
  opened Preferences
  key Tab
  screenshot preferences-focus
  key Escape
  wait_gone Preferences 10 || fail "Escape left the preferences dialog open"
  opened Scanner window
  screenshot preferences-left
  tab_to "$w" "${CLOSE_BOX[@]}" || fail "Tab did not reach Close"
  key space
  wait_app_end 20
  [ "$(count_files 'IMG_*.jpg')" -eq 1 ] || fail "expected one JPEG file"
}

# (m) keyboard only, reading order: Preferences opened by Tab and Space, a round of Tab through
# it, left by Escape; the advanced tab taken by the arrows on the tabs (Return answers the
# question), a round of Tab through it; the program closed by Tab and Space.
journey_keyboard_order() {
  start_display wm
  start_app
  local w p
  w=$(main_window)
  controls_of_main "$w"
  opened Scanner window
  tab_to "$w" "${PREFS_BOX[@]}" || fail "Tab did not reach Preferences"
  key space
  p=$(find_window Preferences 10) || fail "Space on Preferences opened no dialog"
  opened Preferences
  tab_round "$p" preferences Tabs="${PREFS_TABS_BOX[*]}" "Preview When Starting=${PREFS_GROUP1_BOX[*]}" \
    "Crop Frame=${PREFS_GROUP2_BOX[*]}" "Thumbnail Size=${PREFS_GROUP3_BOX[*]}" Cancel="${PREFS_CANCEL_BOX[*]}" \
    OK="${PREFS_OK_BOX[*]}"
  key Escape
  wait_gone Preferences 10 || fail "Escape left the preferences dialog open"
  opened Scanner window
  # The advanced tab: Tab to the tabs, Right, and Return on the question about the other mode.
  tab_to "$w" "${TABS_BOX[@]}" || fail "Tab did not reach the tabs"
  key Right
  find_box Scanner 10 >/dev/null || fail "Right on the tabs asked no question about the advanced tab"
  screenshot mode-question
  key Return
  box_gone Scanner 10 || fail "Return left the question open"
  opened Scanner window
  w=$(main_window)
  controls_of_main "$w"
  wait_until 10 tab_selected "$w" "${ADVANCED_TAB_EDGE[@]}" || fail "the advanced tab is not shown"
  # The typed fields are one run written by hand after the preview (the left column, read first);
  # then the panel's groups from the top, and the buttons at the bottom.
  tab_round "$w" "advanced tab" Resolution="${ADV_RESOLUTION_BOX[*]}" "Print Size=${ADV_PERCENT_BOX[*]}" \
    Favorites="${ADV_FAVORITES_BOX[*]}" Source="${ADV_SOURCE_BOX[*]}" "Unsharp Mask=${ADV_UNSHARP_BOX[*]}" \
    "Color Balance=${ADV_COLOR_BALANCE_BOX[*]}" Preview="${ADV_PREVIEW_BOX[*]}" Scan="${ADV_SCAN_BOX[*]}" \
    Preferences="${ADV_PREFS_BOX[*]}" Close="${ADV_CLOSE_BOX[*]}"
  # The round ends with the focus on Close.
  screenshot close-focused
  key space
  wait_app_end 20
}

# (m) keyboard only, two scanners: Down and Return in Select a Scanner choose the second.
journey_keyboard_two_scanners() {
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/two-scanners.plist" start_app
  local d before
  d=$(find_window "Select a Scanner" 40) || fail "no device-select dialog"
  # Both scanners listed: the second row shows dark text.
  local row=$((SECOND_SCANNER_ROW[1] - 6)) listed="" x y
  read -r _ x y _ _ <<<"$d"
  for _ in $(seq "$(scaled 100)"); do
    [ "$(darkest $((x + 10)) $((y + row)) 300 12)" -lt 40 ] &&
      listed=1 && break
    sleep 0.1
  done
  [ -n "$listed" ] || fail "the second scanner was not listed"
  # The list has the keyboard from the start and shows it: its focus ring, along its left edge,
  # goes with a Tab to the buttons and comes back with Shift+Tab.
  local edge=(12 $((row - 17)) 12 28) ring
  ring=$(region_sum "$d" "${edge[@]}")
  screenshot list-focused
  # Each look waits for the redraw: on a busy machine the window repaints some time after the key.
  key Tab
  wait_until 10 region_is_not "$d" "${edge[@]}" "$ring" ||
    fail "the list showed no focus ring at the start (a Tab changed nothing at its edge)"
  key shift+Tab
  wait_until 10 region_is "$d" "${edge[@]}" "$ring" || fail "Shift+Tab did not bring the ring back to the list"
  # The list opens with its first row chosen: one Down chooses the second.
  local first_before
  first_before=$(region_sum "$d" 10 $((row - 17)) 300 12)
  before=$(region_sum "$d" 10 "$row" 300 12)
  key Down
  wait_until 10 region_is_not "$d" 10 "$row" 300 12 "$before" || fail "Down did not select the second scanner"
  wait_until 10 region_is_not "$d" 10 $((row - 17)) 300 12 "$first_before" || fail "the first scanner stayed selected"
  screenshot second-selected
  key Return
  wait_gone "Select a Scanner" 20 || fail "Return left the device-select dialog open"
  main_window >/dev/null
  screenshot main-window
  close_main
}
