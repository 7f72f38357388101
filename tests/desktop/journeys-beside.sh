# Desktop journeys beside another program, and of the window manager's own moves, closes and minimise.
# Sourced by journeys.sh, whose points and steps they use; run through it (journeys.sh NAME WM).


# other_shown: the other program's window, once shown, its id in other_id; status 1 when none
# shows within ten seconds.
other_shown() {
  other_id=""
  for _ in $(seq "$(scaled 100)"); do
    other_id=$(xdotool search --onlyvisible --name '^Event Tester$' 2>/dev/null | head -1 || true)
    [ -n "$other_id" ] && return 0
    sleep 0.1
  done
  return 1
}

# The other program: xev, whose key presses are written down as they come.
start_other_program() {
  stdbuf -oL xev -geometry 420x300+1178+700 >"$home/other.log" 2>&1 &
  other_shown || fail "the other program did not show"
}

# The letters of the key presses the other program got since line MARK of its log.
keys_of_other() {
  tail -n +"$(($1 + 1))" "$home/other.log" | awk '/^KeyPress/ { k = 1; next }
    k && /keysym/ { s = $0; sub(/.*keysym 0x[0-9a-f]+, /, "", s); sub(/\).*/, "", s); printf "%s", s; k = 0 }'
}

# A click into the other program (on its strip right of the main window, which covers the rest
# of it when in front), then LETTERS typed: every one reaches it.
type_into_other() {
  local oy mark
  oy=$(xwininfo -id "$other_id" | awk '/Absolute upper-left Y/ {print $4}')
  xdo mousemove 1588 $((oy + 150)) && sleep 0.15 && xdo click 1
  wait_until 10 active_is "$other_id" || fail "the other program is not the active window after a click into it"
  mark=$(wc -l <"$home/other.log")
  # shellcheck disable=SC2046
  xdotool key --delay 150 $(sed 's/./& /g' <<<"$1")
  # A key the scanner took meanwhile never comes, and one too many never goes.
  wait_until 10 other_got "$mark" "$1" || fail "typed $1 into the other program, it got \"$(keys_of_other "$mark")\""
}

# other_got MARK LETTERS: the other program got just LETTERS since line MARK of its log.
other_got() { [ "$(keys_of_other "$1")" = "$2" ]; }

# The X window ids of the program's shown windows, in one line.
our_ids() { windows | awk '{ print $1 }' | sort | tr '\n' ' '; }

# The other program is in front of the main window: where the two overlap, the screen shows the
# other program's plain white (the main window's panel there is grey).
other_in_front() {
  local ox oy
  read -r ox oy <<<"$(xwininfo -id "$other_id" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')"
  [ "$(darkest $((ox + 150)) $((oy + 100)) 200 120)" = 100 ]
}

# (j) another program beside the scanner: after a click into it every typed key reaches it, it
# stays above the scanner's windows, and they keep their X windows through every change of activation.
journey_beside_other() {
  start_display wm
  start_app
  local w ids id p
  w=$(main_window)
  start_other_program
  screenshot beside
  ids=$(our_ids)
  id=$(cut -d' ' -f1 <<<"$w")
  type_into_other abcde
  screenshot other-active
  [ "$(our_ids)" = "$ids" ] || fail "the scanner's windows changed from $ids to $(our_ids) when it lost the keyboard"
  other_in_front || fail "the scanner's main window stays in front of the other program"
  click_title "$(main_window)"
  wait_until 10 active_is "$id" || fail "a click on the scanner's title bar did not activate it"
  screenshot scanner-active
  [ "$(our_ids)" = "$ids" ] || fail "the scanner's windows changed when it got the keyboard back"
  type_into_other fghij
  # With a modal dialog open: Preferences.
  click_bottom "$(main_window)" "${PREFS_FROM_BOTTOM[@]}"
  p=$(find_window Preferences 10) || fail "no preferences dialog"
  opened Preferences
  ids=$(our_ids)
  type_into_other klmno
  screenshot other-over-preferences
  [ "$(our_ids)" = "$ids" ] || fail "the scanner's windows changed with Preferences open"
  other_in_front || fail "the scanner's main window came in front of the other program with Preferences open"
  click_title "$p"
  opened Preferences
  [ "$(our_ids)" = "$ids" ] || fail "the scanner's windows changed when Preferences got the keyboard back"
  click_bottom "$(find_window Preferences 5)" "${PREFS_CANCEL_FROM_BOTTOM[@]}"
  wait_gone Preferences 10 || fail "the preferences dialog stayed after Cancel"
  # After a preview and a scan, with the save notice left open.
  preview
  click_in "$(main_window)" "${SCAN[@]}"
  wait_files 1 'IMG_*' 60
  local notice; notice=$(find_box Scanner 30) || fail "no save notice"
  opened Scanner box
  ids=$(our_ids)
  type_into_other pqrst
  screenshot other-over-notice
  other_in_front || fail "the scanner's main window came in front of the other program with the save notice open"
  [ "$(our_ids)" = "$ids" ] || fail "the scanner's windows changed with the save notice open"
  click_bottom "$(find_box Scanner 5)" "${NOTICE_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "the save notice stayed after OK"
  close_main
}

# frame_extents WINDOW-LINE: "left right top bottom" of the window manager's frame around the client area.
frame_extents() {
  local e
  e=$(xprop -id "$(cut -d' ' -f1 <<<"$1")" -notype -f _NET_FRAME_EXTENTS 32c ' $0 $1 $2 $3' _NET_FRAME_EXTENTS 2>/dev/null |
    awk '{ print $2, $3, $4, $5 }')
  [[ "$e" =~ ^[0-9]+\ [0-9]+\ [0-9]+\ [0-9]+$ ]] && echo "$e" || echo 1 1 20 6
}

# drag_title WINDOW-LINE DX DY: the window's title bar dragged with the mouse.
drag_title() {
  local x y w top
  read -r _ x y w _ <<<"$1"
  read -r _ _ top _ <<<"$(frame_extents "$1")"
  drag_points $((x + w / 2)) $((y - top / 2)) "$2" "$3"
}

# drag_corner WINDOW-LINE DX DY: the bottom-right corner of the window manager's frame dragged
# (its grip in the handle below a thin border, or the corner of a thick one).
drag_corner() {
  local x y w h right bottom
  read -r _ x y w h <<<"$1"
  read -r _ right _ bottom <<<"$(frame_extents "$1")"
  local cx=$((x + w + right / 2)) cy=$((y + h + bottom / 2))
  [ "$right" -le 1 ] && cx=$((x + w - 3))
  drag_points "$cx" "$cy" "$2" "$3"
}

drag_points() {
  local step
  xdo mousemove "$1" "$2" && sleep 0.15 && xdo mousedown 1
  sleep 0.15
  # Some window managers (fluxbox) start the move with the first motion and leave out its own
  # length: that one is a single pixel.
  xdo mousemove $(($1 + 1)) "$2"; sleep 0.1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdo mousemove $(($1 + $3 * step / 10)) $(($2 + $4 * step / 10)); sleep 0.05
  done
  # A busy window manager may still be on an earlier step: once more at the end, then let go.
  sleep 0.3
  xdo mousemove $(($1 + $3 + 1)) $(($2 + $4)); sleep 0.1
  xdo mousemove $(($1 + $3)) $(($2 + $4)); sleep 0.4
  xdo mouseup 1
}

# window_until TEST OLD-LINE DX DY FIND...: the window line FIND... (a find_window, find_box or
# main_window call) prints, once TEST OLD-LINE NEW-LINE DX DY holds of it (moved_by, sized_by),
# as a window manager moves or sizes a window in its own time; the last line read when that does
# not come within 10 s (the check after it says what is wrong).
window_until() {
  local test=$1 old=$2 dx=$3 dy=$4 n deadline=$((SECONDS + $(scaled 10)))
  shift 4
  while :; do
    n=$("$@") && "$test" "$old" "$n" "$dx" "$dy" && break
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.2
  done
  echo "$n"
}

# near A B: within two pixels.
near() { [ $(($1 - $2)) -ge -2 ] && [ $(($1 - $2)) -le 2 ]; }

# sized_by OLD-LINE NEW-LINE DW DH: the same window, DW, DH larger (within four pixels: a window
# manager may round a resize made from the corner).
sized_by() {
  local id w h nid nw nh
  read -r id _ _ w h <<<"$1"
  read -r nid _ _ nw nh <<<"$2"
  [ "$id" = "$nid" ] && [ $((nw - w - $3)) -ge -4 ] && [ $((nw - w - $3)) -le 4 ] &&
    [ $((nh - h - $4)) -ge -4 ] && [ $((nh - h - $4)) -le 4 ]
}

# moved_by OLD-LINE NEW-LINE DX DY
moved_by() {
  local id x y nid nx ny
  read -r id x y _ _ <<<"$1"
  read -r nid nx ny _ _ <<<"$2"
  [ "$id" = "$nid" ] && near "$nx" $((x + $3)) && near "$ny" $((y + $4))
}

# (k) the main window, the save notice and Preferences moved by their title bars, the main window
# resized by its corner, all with the mouse; the main window's place and size come back at the next start.
journey_drag() {
  start_display wm
  start_app
  local w n p before
  w=$(main_window)
  opened Scanner window
  # Preferences, moved by its title bar.
  click_bottom "$w" "${PREFS_FROM_BOTTOM[@]}"
  p=$(find_window Preferences 10) || fail "no preferences dialog"
  opened Preferences
  drag_title "$p" -150 60
  n=$(window_until moved_by "$p" -150 60 find_window Preferences 5)
  [ -n "$n" ] || fail "Preferences went away on a drag"
  screenshot preferences-moved
  moved_by "$p" "$n" -150 60 || fail "Preferences went from ($p) to ($n), not -150, 60 further"
  click_bottom "$n" "${PREFS_CANCEL_FROM_BOTTOM[@]}"
  wait_gone Preferences 10 || fail "the preferences dialog stayed after Cancel"
  # The save notice, moved by its title bar.
  preview
  click_in "$(main_window)" "${SCAN[@]}"
  wait_files 1 'IMG_*' 60
  p=$(find_box Scanner 30) || fail "no save notice"
  opened Scanner box
  drag_title "$p" 120 -80
  n=$(window_until moved_by "$p" 120 -80 find_box Scanner 5)
  [ -n "$n" ] || fail "the save notice went away on a drag"
  screenshot notice-moved
  moved_by "$p" "$n" 120 -80 || fail "the save notice went from ($p) to ($n), not 120, -80 further"
  click_bottom "$n" "${NOTICE_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "the save notice stayed after OK"
  # The main window, made smaller by its corner first (it fills the screen, and the window
  # manager holds a window at the screen's edges), then moved by its title bar.
  w=$(main_window)
  local ww wh nw nh
  read -r _ _ _ ww wh <<<"$w"
  drag_corner "$w" -200 -150
  n=$(window_until sized_by "$w" -200 -150 main_window)
  screenshot main-resized
  read -r _ _ _ nw nh <<<"$n"
  sized_by "$w" "$n" -200 -150 || fail "the main window is ${nw}x$nh after the corner drag, not $((ww - 200))x$((wh - 150))"
  moved_by "$w" "$n" 0 0 || fail "the corner drag moved the main window ($w, then $n)"
  w=$n
  drag_title "$w" 90 70
  n=$(window_until moved_by "$w" 90 70 main_window)
  screenshot main-moved
  moved_by "$w" "$n" 90 70 || fail "the main window went from ($w) to ($n), not 90, 70 further"
  before=$n
  # Closed by its own Close button (from the right edge now), then started again.
  read -r _ _ _ nw _ <<<"$n"
  click_bottom "$n" $((nw - (1520 - CLOSE_FROM_BOTTOM[0]))) "${CLOSE_FROM_BOTTOM[1]}"
  wait_app_end 20
  start_app
  for _ in $(seq "$(scaled 30)"); do
    n=$(main_window)
    [ "$(cut -d' ' -f2- <<<"$n")" = "$(cut -d' ' -f2- <<<"$before")" ] && break
    sleep 0.1
  done
  screenshot reopened
  [ "$(cut -d' ' -f2- <<<"$n")" = "$(cut -d' ' -f2- <<<"$before")" ] ||
    fail "the main window came back as ($n), not as it was left ($before)"
  # This start previews by itself (the first start wrote its preferences as it closed), and its
  # window takes no click until that preview ends.
  start_preview_ended
  read -r _ _ _ nw _ <<<"$n"
  click_bottom "$n" $((nw - (1520 - CLOSE_FROM_BOTTOM[0]))) "${CLOSE_FROM_BOTTOM[1]}"
  wait_app_end 20
}

# wm_close_gone TITLE KIND WHAT: the window manager's close on the window titled TITLE of KIND
# (window, box or any, as find_window) takes it away.
wm_close_gone() {
  local d
  d=$(look find "$app_pid" "$1" "$2" 10) || fail "no $3"
  screenshot "$(tr ' /' '--' <<<"$3")"
  click_wm_close "$d"
  look gone "$app_pid" "$1" "$2" 10 || fail "the window manager's close left the $3 open"
}

# (l) the window manager's close button on each window that has no close of its own: a
# dialog's Cancel, a notice's OK, a question's cancel answer.
journey_wm_close() {
  start_display wm
  mkdir -p "$home/pictures/scans"
  start_app
  local w p
  w=$(main_window)
  # The question on a change of mode: its cancel answer keeps the basic tab.
  click_in "$w" "${ADVANCED_TAB[@]}"
  wm_close_gone Scanner box "mode question"
  opened Scanner window
  tab_selected "$(main_window)" "${BASIC_TAB_EDGE[@]}" || fail "closing the mode question changed the tab"
  # Preferences with the folder chooser over it: the chooser goes, then Preferences (its Cancel: the format stays).
  click_bottom "$w" "${PREFS_FROM_BOTTOM[@]}"
  p=$(find_window Preferences 10) || fail "no preferences dialog"
  click_in "$p" "${PREFS_SAVE_TAB[@]}"
  open_menu "$p" "${PREFS_FORMAT[@]}"
  click_in "$p" "${PREFS_FORMAT_TIFF[@]}"
  click_in "$p" "${PREFS_BROWSE[@]}"
  wm_close_gone "Choose a Folder" any "folder chooser"
  find_window Preferences 2 >/dev/null || fail "closing the folder chooser closed Preferences"
  wm_close_gone Preferences any "preferences"
  # The output-size editor.
  open_menu "$w" "${OUTPUT_SIZE_POPUP[@]}"
  key Up Return  # from "Flexible", lit and first, Up goes round to the last: "Add/Delete..."
  wm_close_gone "Output Size Settings" any "output size settings"
  # After a preview, another source: the alert says the preview will be cleared; its cancel keeps the source.
  preview
  local source pattern
  source=$(region_sum "$(main_window)" "${SOURCE_VALUE[@]}")
  pattern=$(region_sum "$(main_window)" "${COLOR_PATTERN_LOOK[@]}")
  open_menu "$(main_window)" "${SOURCE_POPUP[@]}"
  screenshot source-menu
  key Down Down Down Down Return  # from the first, lit: the fifth, a film
  wm_close_gone Scanner box "preview cleared alert"
  wait_until 10 region_is "$(main_window)" "${SOURCE_VALUE[@]}" "$source" || fail "closing the preview alert changed the source"
  # The source put back, the controls come back as they were after the preview: a click before
  # then, on a busy machine, would go to held controls and open nothing.
  wait_until 10 region_is "$(main_window)" "${COLOR_PATTERN_LOOK[@]}" "$pattern" ||
    fail "the Color Pattern button did not come back as it was after the preview"
  click_in "$(main_window)" "${COLOR_PATTERN[@]}"
  wm_close_gone "Color Pattern" any "color pattern"
  # The save notice: its OK. Preferences were cancelled, so the scan is a JPEG in the pictures folder.
  click_in "$(main_window)" "${SCAN[@]}"
  wait_files 1 'IMG_*.jpg' 60
  wm_close_gone Scanner box "save notice"
  [ -z "$(find "$home/pictures/scans" -name 'IMG_*')" ] || fail "the cancelled preferences were kept"
  # Favourite Settings, from the advanced tab.
  to_advanced_tab
  open_menu "$(main_window)" "${FAVORITES_POPUP[@]}"
  key Down Down Return  # from "Custom Settings", lit, to "Add/Delete..."
  wm_close_gone "Favorite Settings" any "favorite settings"
  [ ! -e "$home/config/trivolan/Favorite.xml" ] || ! grep -q Journey "$home/config/trivolan/Favorite.xml" || fail "favourites changed"
  close_main
}

# (l) the window manager's close on the progress window of a long scan: its Cancel.
journey_wm_close_progress() {
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/slow-scanner.plist" start_app
  local w; w=$(main_window)
  preview
  click_in "$w" "${SCAN[@]}"
  wm_close_gone Pictavo any "progress window"
  # The keyboard back with the program: on the main window, or on a message over it.
  opened Scanner
  screenshot cancelled
  if find_box Scanner 2 >/dev/null; then screenshot cancel-message; key Return; fi
  [ "$(count_files 'IMG_*')" -eq 0 ] || fail "a file was left by the scan cancelled from the title bar"
  close_main
}

# The progress window's scan-settings detail: unfolded by its triangle during a long scan, the
# window grows and shows the rows below the information area (not an empty band).
journey_progress_detail() {
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/slow-scanner.plist" start_app
  local w p q h blank
  w=$(main_window)
  preview
  click_in "$w" "${SCAN[@]}"
  p=$(find_window Pictavo 20) || fail "no progress window"
  screenshot folded
  h=$(cut -d' ' -f5 <<<"$p")
  # Folded, the window is as tall as the message and information areas, with no empty band.
  [ "$h" -le 320 ] || fail "the folded progress window is $h high: an empty band below its information"
  # The triangle sits on the last row of the information area, just above the bottom margin.
  click_in "$p" 26 $((h - 41))
  wait_until 10 taller_than Pictavo $((h + 40)) || fail "the window did not grow for its detail"
  q=$(find_window Pictavo 5) || fail "no progress window after unfolding"
  screenshot unfolded
  # The band the rows take, against an empty band of the same size at the window's bottom edge.
  blank=$(region_sum "$q" 0 $(($(cut -d' ' -f5 <<<"$q") - 12)) 300 10)
  [ "$(region_sum "$q" 0 $((h + 10)) 300 10)" != "$blank" ] || fail "the detail rows are not drawn"
  click_wm_close "$q"
  wait_gone Pictavo 10 || fail "the window manager's close left the progress window open"
  close_main
}

# taller_than TITLE H: the window titled TITLE is shown more than H pixels high.
taller_than() { local line; line=$(find_window "$1" 0) && [ "$(cut -d' ' -f5 <<<"$line")" -gt "$2" ]; }

# (finding 6) a modal dialog minimised through the window manager: once the program is activated
# again (as from a task list), the dialog and the main window are back together.
journey_minimise() {
  start_display wm
  start_app
  local w p id
  w=$(main_window)
  id=$(cut -d' ' -f1 <<<"$w")
  click_bottom "$w" "${PREFS_FROM_BOTTOM[@]}"
  p=$(find_window Preferences 10) || fail "no preferences dialog"
  opened Preferences
  xdotool windowminimize "$(cut -d' ' -f1 <<<"$p")"
  # A window manager that keeps to the dialog's own buttons (it has no minimise) leaves it shown.
  if wait_gone Preferences 5; then
    screenshot minimised
    xdotool windowactivate "$id" 2>/dev/null || true
    p=$(find_window Preferences 10) || fail "Preferences did not come back with the program"
    main_window 5 >/dev/null || fail "the main window did not come back with the program"
    opened Preferences
    screenshot back
  else
    screenshot not-minimised
    p=$(find_window Preferences 2) || fail "no preferences dialog"
  fi
  click_bottom "$p" "${PREFS_CANCEL_FROM_BOTTOM[@]}"
  wait_gone Preferences 10 || fail "the preferences dialog stayed after Cancel"
  close_main
}
