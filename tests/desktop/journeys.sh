#!/usr/bin/env bash
# Desktop journeys: the real program on its own X server, used through the X server only.
# Usage: journeys.sh NAME [WM]   (NAME as listed at the end; WM openbox, icewm, fluxbox or xfwm4, openbox when
# not given, for the journeys that run under a window manager)
# Environment: TRIVOLAN_BIN (the program), JOURNEY_OUT (screenshots), TRIVOLAN_RESOURCE_DIR (optional).
JOURNEY=$1
JOURNEY_WM=${2:-openbox}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journey-lib.sh
. "$here/journey-lib.sh"

# More points within the basic tab of the main window (journey-lib.sh has Preview, Scan, Close,
# the tab itself and the notice's OK): from the client area's top-left.
PREFS_FROM_BOTTOM=(1271 28)
ADVANCED_TAB=(1400 11)
ADVANCED_TAB_EDGE=(1340 5)
BASIC_TAB_EDGE=(1238 5)
# The advanced tab.
ADV_PREVIEW=(1267 1051)
ADV_SCAN=(1425 1051)
ADV_DIALOG_BUTTONS=("1204 959" "1241 959" "1279 959" "1318 959" "1204 986")
ADV_DIALOG_TITLES=("Color Balance" "Brightness/Contrast" "Histogram" "Tone Curve" "Final Review")
DIALOG_CLOSE_FROM_BOTTOM=(176 19)
BRIGHTNESS_KNOB=(123 94)
BRIGHTNESS_FIELD=(172 38 48 22)
HELP_BUTTON=(343 24)
INFO_BUTTON=(302 24)
ADV_PREFS_FROM_BOTTOM=(1254 28)
FAVORITES_POPUP=(1429 44)
OUTPUT_SIZE_POPUP=(1377 255)
OUTPUT_SIZE_EDIT_ITEM=(1347 581)  # "Add/Delete..." in its menu, opened on "Flexible"
# The output-size dialog.
OS_NAME=(116 54)
OS_WIDTH=(150 88)
OS_HEIGHT=(150 117)
OS_ADD_FROM_BOTTOM=(64 91)
OS_SAVE_FROM_BOTTOM=(289 28)
# The favourites dialog, from its bottom edge.
FAV_NAME_FROM_BOTTOM=(115 229)
FAV_ADD_FROM_BOTTOM=(62 190)
FAV_DELETE_FROM_BOTTOM=(162 190)
FAV_SAVE_FROM_BOTTOM=(287 26)
FAV_FIRST_ROW=(300 54)
IMAGE_TYPE_POPUP=(1417 148)
IMAGE_TYPE_VALUE=(1385 140 90 16)
# The preferences dialog (its Save tab) and the folder chooser.
PREFS_SAVE_TAB=(323 11)
PREFS_FORMAT=(216 185)
PREFS_FORMAT_TIFF=(178 233)
PREFS_BROWSE=(295 131)
PREFS_OK_FROM_BOTTOM=(311 27)
PREFS_CANCEL_FROM_BOTTOM=(222 27)
CHOOSER_FIRST_ROW=(100 58)
CHOOSER_OPEN_FROM_BOTTOM=(469 29)
# The device-select dialog and the progress window.
SECOND_SCANNER_ROW=(87 42)
SELECT_OK_FROM_BOTTOM=(393 59)
PROGRESS_CANCEL_TOP=119  # centred across the window
QUESTION_OK_FROM_BOTTOM=(330 21)
COLOR_PATTERN=(1395 461)  # "Color Pattern..." in the basic tab, enabled after a preview
SOURCE_POPUP=(1376 81)    # "Select Source" and the name it shows
SOURCE_VALUE=(1285 73 90 16)
# Whole controls of the basic tab (x y width height from the client area's top-left), for the
# focus ring.
PREVIEW_BOX=(1277 124 206 38)
SCAN_BOX=(1277 511 206 38)
PREFS_BOX=(1192 1078 156 28)
CLOSE_BOX=(1350 1078 156 28)
TABS_BOX=(1230 0 290 24)
SOURCE_BOX=(1274 66 206 31)
DESTINATION_BOX=(1274 185 206 31)
OUTPUT_SIZE_BOX=(1274 240 206 31)
RESTORE_FADED_BOX=(1310 360 150 22)
# The advanced tab's: one control of each group, then the buttons at the bottom.
ADV_FAVORITES_BOX=(1350 31 162 26)
ADV_SOURCE_BOX=(1337 84 172 26)
ADV_RESOLUTION_BOX=(1339 216 84 26)
ADV_PERCENT_BOX=(1396 269 44 24)
ADV_UNSHARP_BOX=(1341 396 148 27)
ADV_COLOR_BALANCE_BOX=(1191 946 28 26)
ADV_PREVIEW_BOX=(1191 1033 156 38)
ADV_SCAN_BOX=(1350 1033 156 38)
ADV_PREFS_BOX=(1192 1076 160 30)
ADV_CLOSE_BOX=(1350 1076 160 30)
# The preferences dialog's tabs, its three groups of the Preview tab, Cancel and OK.
PREFS_TABS_BOX=(8 0 350 24)
PREFS_GROUP1_BOX=(33 66 180 66)
PREFS_GROUP2_BOX=(33 170 190 66)
PREFS_GROUP3_BOX=(33 274 80 66)
PREFS_CANCEL_BOX=(179 503 89 32)
PREFS_OK_BOX=(266 503 90 32)

# tab_selected WINDOW-LINE X Y: the tab with that point (beside its title) is the selected one (drawn in the selection's blue).
tab_selected() {
  local x y
  read -r _ x y _ _ <<<"$1"
  local rgb
  rgb=$(pixel $((x + $2)) $((y + $3)))
  read -r r g b <<<"$rgb"
  [ "$b" -gt $((r + 15)) ]
}

# wait_blue_button WINDOW-LINE X Y SECONDS: the blue button there is shown enabled (saturated).
wait_blue_button() {
  local x y r g b
  read -r _ x y _ _ <<<"$1"
  for _ in $(seq $(($4 * 5))); do
    read -r r g b <<<"$(pixel $((x + $2)) $((y + $3 - 6)))"
    [ "$b" -gt $((r + 80)) ] && return 0
    sleep 0.2
  done
  return 1
}

# preview [X Y]: a click on Preview (of the basic tab, or at X Y), and the preview waited for.
preview() {
  local w before; w=$(main_window)
  before=$(preview_picture "$w")
  # shellcheck disable=SC2086
  click_in "$w" ${1:-${PREVIEW[*]}}
  wait_preview "$w" "$before" || fail "the preview did not end: $preview_unended"
  screenshot preview
}

scan_and_answer_notice() {
  local n=$1 how=${2:-click} at=${3:-${SCAN[*]}}
  local w; w=$(main_window)
  # shellcheck disable=SC2086
  click_in "$w" $at
  wait_files "$n" 'IMG_*' 60
  local notice
  notice=$(find_window Scanner 300 600 30) || fail "no save notice after scan $n"
  screenshot "save-notice-$n"
  if [ "$how" = key ]; then key Return; else click_bottom "$notice" "${NOTICE_OK_FROM_BOTTOM[@]}"; fi
  wait_gone Scanner 300 600 10 || fail "the save notice stayed after OK"
  screenshot "after-notice-$n"
}

close_main() {
  local w; w=$(main_window)
  click_bottom "$w" "${CLOSE_FROM_BOTTOM[@]}"
  wait_app_end 20
  [ -s "$home/config/trivolan/InitSetting.xml" ] || fail "no InitSetting.xml after close"
  [ -s "$home/config/trivolan/Preference.xml" ] || fail "no Preference.xml after close"
}

# (a) preview, scan, OK on the notice, scan again (notice answered by Return), Close.
journey_save_notice() {
  start_display "${1:-wm}"
  start_app
  main_window >/dev/null
  screenshot start
  preview
  scan_and_answer_notice 1 click
  scan_and_answer_notice 2 key
  close_main
  [ "$(count_files 'IMG_*.jpg')" -eq 2 ] || fail "expected two JPEG files"
  [ -z "$(find "$home/tmp" -name 'PVTO_tmp*' 2>/dev/null)" ] || fail "temporary files left"
  [ -z "$(find "$home/tmp" -maxdepth 1 -name 'trivolan-run-*' 2>/dev/null)" ] || fail "the program's temporary folder was left"
}

# (a) on SANE's test device in place of the virtual scanner.
journey_save_notice_sane() {
  mkdir -p "$home/sane"
  echo test >"$home/sane/dll.conf"
  printf 'number_of_devices 1\ntest-picture "Color pattern"\n' >"$home/sane/test.conf"
  journey_save_notice wm
}

# (f) the window manager's close button; the next start brings back the tab and the frame.
journey_reopen() {
  start_display wm
  start_app
  local w; w=$(main_window)
  click_in "$w" "${ADVANCED_TAB[@]}"
  sleep 1
  screenshot advanced-question
  local q
  q=$(find_window Scanner 300 700 10) || fail "no question on the change of mode"
  echo "question: $q" >&2
  click_bottom "$q" "${QUESTION_OK_FROM_BOTTOM[@]}"
  wait_gone Scanner 300 700 10 || fail "the question stayed after OK"
  sleep 1
  w=$(main_window)
  read -r id x y _ _ <<<"$w"
  xdotool windowmove "$id" 20 30
  # The window manager moves it in its own time.
  for _ in $(seq 100); do
    w=$(main_window); read -r id x1 y1 _ _ <<<"$w"
    [ "$x1,$y1" != "$x,$y" ] && break
    sleep 0.1
  done
  screenshot before-close
  # The close button of the window manager's title bar: a close request through the window manager.
  click_wm_close "$w"
  wait_app_end 20
  start_app
  # The window manager maps it first, then the program may set its place once more.
  for _ in $(seq 30); do
    w=$(main_window); read -r _ x2 y2 _ _ <<<"$w"
    [ "$x1,$y1" = "$x2,$y2" ] && break
    sleep 0.1
  done
  screenshot reopened
  [ "$x1,$y1" = "$x2,$y2" ] || fail "the window came back at $x2,$y2, not $x1,$y1"
  wait_until 20 tab_selected "$w" "${ADVANCED_TAB_EDGE[@]}" || fail "the advanced tab is not the one shown"
  close_main
}

# Switches to the advanced tab, answering the question about the other mode's settings by a click.
to_advanced_tab() {
  local w q; w=$(main_window)
  click_in "$w" "${ADVANCED_TAB[@]}"
  q=$(find_window Scanner 300 700 10) || fail "no question on the change of mode"
  screenshot mode-question
  click_bottom "$q" "${QUESTION_OK_FROM_BOTTOM[@]}"
  wait_gone Scanner 300 700 10 || fail "the question stayed after OK"
  wait_until 20 tab_selected "$(main_window)" "${ADVANCED_TAB_EDGE[@]}" || fail "the advanced tab is not shown"
}

# (b) the advanced tab: each floating adjustment dialog from the panel's buttons, a slider
# dragged with the mouse, the dialogs closed by their buttons, then Preview and Scan.
journey_advanced() {
  start_display wm
  start_app
  to_advanced_tab
  local w i d; w=$(main_window)
  for i in "${!ADV_DIALOG_BUTTONS[@]}"; do
    # shellcheck disable=SC2086
    click_in "$w" ${ADV_DIALOG_BUTTONS[$i]}
    find_window "${ADV_DIALOG_TITLES[$i]}" 150 400 10 >/dev/null || fail "no ${ADV_DIALOG_TITLES[$i]} dialog"
  done
  screenshot dialogs
  d=$(find_window Brightness/Contrast 150 400)
  click_title "$d"  # brought to the front by a click on its title bar, under the others now
  local before after
  before=$(region_sum "$d" "${BRIGHTNESS_FIELD[@]}")
  drag_in "$d" "${BRIGHTNESS_KNOB[@]}" $((BRIGHTNESS_KNOB[0] + 50)) "${BRIGHTNESS_KNOB[1]}"
  after=$(region_sum "$d" "${BRIGHTNESS_FIELD[@]}")
  screenshot brightness-dragged
  [ "$before" != "$after" ] || fail "dragging the brightness slider left its value as it was"
  # Closed from the front one back (they open in a cascade, each over the one before, and the
  # dragged one was brought to the front), each brought to the front by its title bar first.
  for title in Brightness/Contrast "Final Review" "Tone Curve" Histogram "Color Balance"; do
    d=$(find_window "$title" 150 400 5) || fail "$title went away"
    click_title "$d"
    click_bottom "$d" "${DIALOG_CLOSE_FROM_BOTTOM[@]}"
    wait_gone "$title" 150 400 5 || fail "$title did not close"
  done
  screenshot dialogs-closed
  preview "${ADV_PREVIEW[*]}"
  # A print size typed into the percentage field and left with Tab: the very first click on Scan
  # scans (no click is spent on committing the number).
  local px=$((ADV_PERCENT_BOX[0] + ADV_PERCENT_BOX[2] / 2)) py=$((ADV_PERCENT_BOX[1] + ADV_PERCENT_BOX[3] / 2))
  click_in "$w" "$px" "$py"
  key End BackSpace BackSpace BackSpace BackSpace BackSpace
  xdotool type --delay 80 150
  key Tab
  screenshot percent-typed
  scan_and_answer_notice 1 click "${ADV_SCAN[*]}"
  close_main
}

# (g) two scanners: the device-select dialog takes a click on the second one and on OK.
journey_two_scanners() {
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/two-scanners.plist" start_app
  local d before after
  d=$(find_window "Select a Scanner" 300 700 40) || fail "no device-select dialog"
  before=$(region_sum "$d" 10 "$((SECOND_SCANNER_ROW[1] - 6))" 300 12)
  click_in "$d" "${SECOND_SCANNER_ROW[@]}"
  after=$(region_sum "$d" 10 "$((SECOND_SCANNER_ROW[1] - 6))" 300 12)
  screenshot second-selected
  [ "$before" != "$after" ] || fail "the click did not select the second scanner"
  click_bottom "$d" "${SELECT_OK_FROM_BOTTOM[@]}"
  main_window >/dev/null
  screenshot main-window
  preview
  scan_and_answer_notice 1 click
  close_main
}

# (i) Cancel by a click in the progress window of a long scan: no file, no temporary file, and
# the window scans again afterwards.
journey_cancel() {
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/slow-scanner.plist" start_app
  local w p; w=$(main_window)
  preview
  click_in "$w" "${SCAN[@]}"
  p=$(find_window Pictavo 250 400 20) || fail "no progress window"
  sleep 1.5
  screenshot scanning
  # The window manager's close button of the busy main window is refused, and so is a move.
  click_wm_close "$w"
  sleep 0.5
  app_running || fail "the program ended on a close while scanning"
  main_window 2 >/dev/null || fail "the main window closed while scanning"
  p=$(find_window Pictavo 250 400 5) || fail "no progress window after the refused close"
  click_in "$p" $(($(cut -d' ' -f4 <<<"$p") / 2)) "$PROGRESS_CANCEL_TOP"
  wait_gone Pictavo 250 400 20 || fail "the progress window stayed after Cancel"
  sleep 1
  screenshot cancelled
  # Whatever the program says about the cancel, it is answered like a person would.
  local m
  if m=$(find_window Scanner 200 700 2); then screenshot cancel-message; key Return; fi
  [ "$(count_files 'IMG_*')" -eq 0 ] || fail "a file was left by the cancelled scan"
  [ -z "$(find "$home/tmp" -type f \( -name 'PVTO_tmp*' -o -path '*trivolan-run-*' ! -name .owner \) 2>/dev/null)" ] ||
    fail "temporary files left after Cancel"
  scan_and_answer_notice 1 click
  close_main
}

# (e) Help from the toolbar opens the help page in the browser (a recording stand-in here).
journey_help() {
  start_display wm
  export JOURNEY_BROWSER_LOG="$home/browser.log"
  TRIVOLAN_BROWSER="$here/record-browser.sh" start_app
  local w; w=$(main_window)
  click_in "$w" "${HELP_BUTTON[@]}"
  for _ in $(seq 50); do [ -s "$JOURNEY_BROWSER_LOG" ] && break; sleep 0.1; done
  screenshot after-help
  [ -s "$JOURNEY_BROWSER_LOG" ] || fail "Help opened nothing"
  local page; page=$(head -n1 "$JOURNEY_BROWSER_LOG")
  # A local help page, or the web manual's address for this scanner.
  case "$page" in
    file://*) [ -s "${page#file://}" ] || fail "Help opened a page that is not there: $page" ;;
    https://*DEV=*) ;;
    *) fail "Help opened $page, not a help page" ;;
  esac
  close_main
}

# active_title: the title of the window the window manager names active (_NET_ACTIVE_WINDOW).
active_title() { xdotool getactivewindow getwindowname 2>/dev/null || true; }

# stays_active TITLE: the active window comes to be the one with that title within 5 s and is
# still it a moment later (a window manager may pass the focus through another window first).
stays_active() {
  for _ in $(seq 50); do
    if [ "$(active_title)" = "$1" ]; then
      sleep 0.5
      [ "$(active_title)" = "$1" ] && return 0
    fi
    sleep 0.1
  done
  return 1
}

# (c) Preferences: from the advanced tab it opens and cancels; from the basic tab TIFF into
# another folder (the folder chooser gives the keyboard back to Preferences), OK, and the next
# scan is a TIFF there.
journey_preferences() {
  start_display wm
  mkdir -p "$home/pictures/scans"
  start_app
  local w p c q
  to_advanced_tab
  w=$(main_window)
  click_bottom "$w" "${ADV_PREFS_FROM_BOTTOM[@]}"
  p=$(find_window Preferences 300 500 10) || fail "no preferences dialog from the advanced tab"
  screenshot advanced-preferences
  click_bottom "$p" "${PREFS_CANCEL_FROM_BOTTOM[@]}"
  wait_gone Preferences 300 500 10 || fail "the preferences dialog stayed after Cancel"
  click_in "$w" "${BASIC_TAB[@]}"
  if q=$(find_window Scanner 300 700 3); then click_bottom "$q" "${QUESTION_OK_FROM_BOTTOM[@]}"; fi
  wait_until 20 tab_selected "$(main_window)" "${BASIC_TAB_EDGE[@]}" || fail "the basic tab is not shown"
  w=$(main_window)
  click_bottom "$w" "${PREFS_FROM_BOTTOM[@]}"
  p=$(find_window Preferences 300 500 10) || fail "no preferences dialog from the basic tab"
  click_in "$p" "${PREFS_SAVE_TAB[@]}"
  open_menu "$p" "${PREFS_FORMAT[@]}"
  screenshot format-menu
  click_in "$p" "${PREFS_FORMAT_TIFF[@]}"
  # The folder chooser left by the window manager's close, then by its button: each time the
  # keyboard goes back to Preferences.
  click_in "$p" "${PREFS_BROWSE[@]}"
  c=$(find_window "Choose a Folder" 300 800 10) || fail "no folder chooser"
  sleep 0.5
  click_wm_close "$c"
  wait_gone "Choose a Folder" 300 800 10 || fail "the window manager's close left the folder chooser open"
  stays_active Preferences || fail "after the folder chooser's close the active window is \"$(active_title)\", not Preferences"
  click_in "$p" "${PREFS_BROWSE[@]}"
  c=$(find_window "Choose a Folder" 300 800 10) || fail "no folder chooser"
  click_in "$c" "${CHOOSER_FIRST_ROW[@]}"
  screenshot chooser
  click_bottom "$c" "${CHOOSER_OPEN_FROM_BOTTOM[@]}"
  wait_gone "Choose a Folder" 300 800 10 || fail "the folder chooser stayed"
  stays_active Preferences || fail "after the folder chooser's Open the active window is \"$(active_title)\", not Preferences"
  screenshot preferences-set
  click_bottom "$p" "${PREFS_OK_FROM_BOTTOM[@]}"
  wait_gone Preferences 300 500 10 || fail "the preferences dialog stayed after OK"
  preview
  w=$(main_window)
  click_in "$w" "${SCAN[@]}"
  for _ in $(seq 600); do [ -n "$(find "$home/pictures/scans" -name 'IMG_*.tif*')" ] && break; sleep 0.1; done
  [ -n "$(find "$home/pictures/scans" -name 'IMG_*.tif*')" ] || fail "no TIFF file in the chosen folder"
  [ "$(count_files 'IMG_*')" -eq 0 ] || fail "a file went to the old folder"
  local notice
  notice=$(find_window Scanner 300 600 30) || fail "no save notice"
  click_bottom "$notice" "${NOTICE_OK_FROM_BOTTOM[@]}"
  wait_gone Scanner 300 600 10 || fail "the save notice stayed after OK"
  close_main
}

# (d, part) the scan-information panel opens from the toolbar and closes from its title bar.
journey_information() {
  start_display wm
  start_app
  local w i; w=$(main_window)
  click_in "$w" "${INFO_BUTTON[@]}"
  i=$(find_window "Scan Information" 200 500 10) || fail "no scan-information panel"
  screenshot information
  click_wm_close "$i"
  wait_gone "Scan Information" 200 500 10 || fail "the scan-information panel did not close"
  close_main
}

# (d) favourites, after a scan in the basic tab: the advanced tab takes over with its controls
# back; the current settings saved as a favourite, picked from the menu, then deleted.
journey_favorites() {
  start_display wm
  start_app
  main_window >/dev/null
  preview
  scan_and_answer_notice 1 click
  to_advanced_tab
  local w f color; w=$(main_window)
  wait_blue_button "$w" "${ADV_PREVIEW[@]}" 30 || fail "the advanced tab stayed disabled after the scan"
  screenshot advanced-after-scan
  color=$(region_sum "$w" "${IMAGE_TYPE_VALUE[@]}")
  # Saved: Add/Delete... from the menu, a name typed, Add, Save.
  open_menu "$w" "${FAVORITES_POPUP[@]}"
  screenshot favorites-menu
  key Down Down Return  # the menu opens on "Custom Settings", lit: then "Default Settings", "Add/Delete..."
  f=$(find_window "Favorite Settings" 400 500 10) || fail "no favourites dialog"
  sleep 0.5
  screenshot favorites-dialog
  click_bottom "$f" "${FAV_NAME_FROM_BOTTOM[@]}"
  key ctrl+a
  xdotool type --delay 50 Journey
  click_bottom "$f" "${FAV_ADD_FROM_BOTTOM[@]}"
  screenshot favorite-added
  click_bottom "$f" "${FAV_SAVE_FROM_BOTTOM[@]}"
  wait_gone "Favorite Settings" 400 500 10 || fail "the favourites dialog stayed after Save"
  grep -q '<string>Journey</string>' "$home/config/trivolan/Favorite.xml" || fail "the favourite was not written"
  # Picked: the image type changed to the second kind, then the favourite brings colour back.
  open_menu "$w" "${IMAGE_TYPE_POPUP[@]}"
  key Down Return  # from the current kind, lit, to the second
  wait_until 20 region_is_not "$w" "${IMAGE_TYPE_VALUE[@]}" "$color" || fail "the image type did not change"
  open_menu "$w" "${FAVORITES_POPUP[@]}"
  screenshot favorites-menu-with-journey
  key Down Down Return  # from "Custom Settings", lit: "Default Settings", then the favourite
  wait_until 20 region_is "$w" "${IMAGE_TYPE_VALUE[@]}" "$color" || fail "picking the favourite did not bring its image type back"
  screenshot favorite-picked
  # Deleted: its row chosen in the dialog, Delete, Save.
  open_menu "$w" "${FAVORITES_POPUP[@]}"
  key Down Return  # from the favourite, lit, to "Add/Delete..."
  f=$(find_window "Favorite Settings" 400 500 10) || fail "no favourites dialog the second time"
  sleep 0.5
  click_in "$f" "${FAV_FIRST_ROW[@]}"
  click_bottom "$f" "${FAV_DELETE_FROM_BOTTOM[@]}"
  local q qw
  q=$(find_window Scanner 300 800 10) || fail "no question before the delete"
  screenshot delete-question
  # Return means Cancel in this question (a deletion): OK is clicked, 65 points in from the right.
  read -r _ _ _ qw _ <<<"$q"
  click_bottom "$q" $((qw - 65)) 28
  wait_gone Scanner 300 800 10 || fail "the delete question stayed after OK"
  screenshot favorite-deleted
  click_bottom "$f" "${FAV_SAVE_FROM_BOTTOM[@]}"
  wait_gone "Favorite Settings" 400 500 10 || fail "the favourites dialog stayed after Save"
  ! grep -q '<string>Journey</string>' "$home/config/trivolan/Favorite.xml" || fail "the favourite was not deleted"
  close_main
}

# (d) the output-size editor: a size added in it, then used by a scan.
journey_output_size() {
  start_display wm
  start_app
  main_window >/dev/null
  preview
  local w d; w=$(main_window)
  open_menu "$w" "${OUTPUT_SIZE_POPUP[@]}"
  screenshot output-size-menu
  click_in "$w" "${OUTPUT_SIZE_EDIT_ITEM[@]}"
  d=$(find_window "Output Size Settings" 400 500 10) || fail "no output-size dialog"
  sleep 0.5
  screenshot output-size-dialog
  local field value
  for field in "NAME Journey" "WIDTH 100" "HEIGHT 50"; do
    read -r field value <<<"$field"
    local at="OS_${field}[@]"
    click_in "$d" "${!at}"
    key ctrl+a
    xdotool type --delay 50 "$value"
  done
  click_bottom "$d" "${OS_ADD_FROM_BOTTOM[@]}"
  screenshot output-size-added
  click_bottom "$d" "${OS_SAVE_FROM_BOTTOM[@]}"
  wait_gone "Output Size Settings" 400 500 10 || fail "the output-size dialog stayed after Save"
  screenshot output-size-chosen
  # Escape cancels the dialog.
  open_menu "$w" "${OUTPUT_SIZE_POPUP[@]}"
  key Down Return  # from the size just saved, lit (the last of the sizes), to "Add/Delete..."
  find_window "Output Size Settings" 400 500 10 >/dev/null || fail "no output-size dialog the second time"
  sleep 0.5
  key Escape
  wait_gone "Output Size Settings" 400 500 10 || fail "Escape left the output-size dialog open"
  scan_and_answer_notice 1 click
  # 100 x 50 mm at the basic mode's 300 dpi.
  local size
  size=$(identify -format '%w %h' "$(find "$home/pictures" -name 'IMG_*.jpg' | head -1)")
  read -r sw sh <<<"$size"
  [ $((sw - 1181)) -ge -3 ] && [ $((sw - 1181)) -le 3 ] && [ $((sh - 591)) -ge -3 ] && [ $((sh - 591)) -le 3 ] ||
    fail "the scan is $size pixels, not the 100 x 50 mm size added"
  close_main
}

# --- Beside another program, and the window manager's own moves, closes and minimise.

# The other program: xev, whose key presses are written down as they come.
start_other_program() {
  stdbuf -oL xev -geometry 420x300+1178+700 >"$home/other.log" 2>&1 &
  other_id=""
  for _ in $(seq 100); do
    other_id=$(xdotool search --onlyvisible --name '^Event Tester$' 2>/dev/null | head -1 || true)
    [ -n "$other_id" ] && break
    sleep 0.1
  done
  [ -n "$other_id" ] || fail "the other program did not show"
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
  xdotool mousemove 1588 $((oy + 150)) && sleep 0.15 && xdotool click 1
  # Time for the scanner to do whatever it does when it loses the keyboard.
  sleep 1.5
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$other_id" ] || fail "the other program is not the active window after a click into it"
  mark=$(wc -l <"$home/other.log")
  # shellcheck disable=SC2046
  xdotool key --delay 150 $(sed 's/./& /g' <<<"$1")
  sleep 0.8
  local got; got=$(keys_of_other "$mark")
  [ "$got" = "$1" ] || fail "typed $1 into the other program, it got \"$got\""
}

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
  sleep 1
  screenshot beside
  ids=$(our_ids)
  id=$(cut -d' ' -f1 <<<"$w")
  type_into_other abcde
  screenshot other-active
  [ "$(our_ids)" = "$ids" ] || fail "the scanner's windows changed from $ids to $(our_ids) when it lost the keyboard"
  other_in_front || fail "the scanner's main window stays in front of the other program"
  click_title "$(main_window)"
  sleep 1
  screenshot scanner-active
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ] || fail "a click on the scanner's title bar did not activate it"
  [ "$(our_ids)" = "$ids" ] || fail "the scanner's windows changed when it got the keyboard back"
  type_into_other fghij
  # With a modal dialog open: Preferences.
  click_bottom "$(main_window)" "${PREFS_FROM_BOTTOM[@]}"
  p=$(find_window Preferences 300 500 10) || fail "no preferences dialog"
  sleep 0.5
  ids=$(our_ids)
  type_into_other klmno
  screenshot other-over-preferences
  [ "$(our_ids)" = "$ids" ] || fail "the scanner's windows changed with Preferences open"
  other_in_front || fail "the scanner's main window came in front of the other program with Preferences open"
  click_title "$p"
  sleep 1
  [ "$(our_ids)" = "$ids" ] || fail "the scanner's windows changed when Preferences got the keyboard back"
  click_bottom "$(find_window Preferences 300 500 5)" "${PREFS_CANCEL_FROM_BOTTOM[@]}"
  wait_gone Preferences 300 500 10 || fail "the preferences dialog stayed after Cancel"
  # After a preview and a scan, with the save notice left open.
  preview
  click_in "$(main_window)" "${SCAN[@]}"
  wait_files 1 'IMG_*' 60
  local notice; notice=$(find_window Scanner 300 600 30) || fail "no save notice"
  sleep 0.5
  ids=$(our_ids)
  type_into_other pqrst
  screenshot other-over-notice
  other_in_front || fail "the scanner's main window came in front of the other program with the save notice open"
  [ "$(our_ids)" = "$ids" ] || fail "the scanner's windows changed with the save notice open"
  click_bottom "$(find_window Scanner 300 600 5)" "${NOTICE_OK_FROM_BOTTOM[@]}"
  wait_gone Scanner 300 600 10 || fail "the save notice stayed after OK"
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
  xdotool mousemove "$1" "$2" && sleep 0.15 && xdotool mousedown 1
  sleep 0.15
  # Some window managers (fluxbox) start the move with the first motion and leave out its own
  # length: that one is a single pixel.
  xdotool mousemove $(($1 + 1)) "$2"; sleep 0.1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $(($1 + $3 * step / 10)) $(($2 + $4 * step / 10)); sleep 0.05
  done
  # A busy window manager may still be on an earlier step: once more at the end, then let go.
  sleep 0.3
  xdotool mousemove $(($1 + $3 + 1)) $(($2 + $4)); sleep 0.1
  xdotool mousemove $(($1 + $3)) $(($2 + $4)); sleep 0.4
  xdotool mouseup 1
  sleep 0.6
}

# near A B: within two pixels.
near() { [ $(($1 - $2)) -ge -2 ] && [ $(($1 - $2)) -le 2 ]; }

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
  sleep 1
  # Preferences, moved by its title bar.
  click_bottom "$w" "${PREFS_FROM_BOTTOM[@]}"
  p=$(find_window Preferences 300 500 10) || fail "no preferences dialog"
  sleep 0.5
  drag_title "$p" -150 60
  n=$(find_window Preferences 300 500 5) || fail "Preferences went away on a drag"
  screenshot preferences-moved
  moved_by "$p" "$n" -150 60 || fail "Preferences went from ($p) to ($n), not -150, 60 further"
  click_bottom "$n" "${PREFS_CANCEL_FROM_BOTTOM[@]}"
  wait_gone Preferences 300 500 10 || fail "the preferences dialog stayed after Cancel"
  # The save notice, moved by its title bar.
  preview
  click_in "$(main_window)" "${SCAN[@]}"
  wait_files 1 'IMG_*' 60
  p=$(find_window Scanner 300 600 30) || fail "no save notice"
  sleep 0.5
  drag_title "$p" 120 -80
  n=$(find_window Scanner 300 600 5) || fail "the save notice went away on a drag"
  screenshot notice-moved
  moved_by "$p" "$n" 120 -80 || fail "the save notice went from ($p) to ($n), not 120, -80 further"
  click_bottom "$n" "${NOTICE_OK_FROM_BOTTOM[@]}"
  wait_gone Scanner 300 600 10 || fail "the save notice stayed after OK"
  # The main window, made smaller by its corner first (it fills the screen, and the window
  # manager holds a window at the screen's edges), then moved by its title bar.
  w=$(main_window)
  local ww wh nw nh
  read -r _ _ _ ww wh <<<"$w"
  drag_corner "$w" -200 -150
  n=$(main_window)
  screenshot main-resized
  read -r _ _ _ nw nh <<<"$n"
  # Within a few pixels: a window manager may round a resize made from the corner.
  [ $((nw - ww + 200)) -ge -4 ] && [ $((nw - ww + 200)) -le 4 ] && [ $((nh - wh + 150)) -ge -4 ] && [ $((nh - wh + 150)) -le 4 ] || fail "the main window is ${nw}x$nh after the corner drag, not $((ww - 200))x$((wh - 150))"
  moved_by "$w" "$n" 0 0 || fail "the corner drag moved the main window ($w, then $n)"
  w=$n
  drag_title "$w" 90 70
  n=$(main_window)
  screenshot main-moved
  moved_by "$w" "$n" 90 70 || fail "the main window went from ($w) to ($n), not 90, 70 further"
  before=$n
  # Closed by its own Close button (from the right edge now), then started again.
  read -r _ _ _ nw _ <<<"$n"
  click_bottom "$n" $((nw - (1520 - CLOSE_FROM_BOTTOM[0]))) "${CLOSE_FROM_BOTTOM[1]}"
  wait_app_end 20
  start_app
  for _ in $(seq 30); do
    n=$(main_window)
    [ "$(cut -d' ' -f2- <<<"$n")" = "$(cut -d' ' -f2- <<<"$before")" ] && break
    sleep 0.1
  done
  screenshot reopened
  [ "$(cut -d' ' -f2- <<<"$n")" = "$(cut -d' ' -f2- <<<"$before")" ] ||
    fail "the main window came back as ($n), not as it was left ($before)"
  read -r _ _ _ nw _ <<<"$n"
  click_bottom "$n" $((nw - (1520 - CLOSE_FROM_BOTTOM[0]))) "${CLOSE_FROM_BOTTOM[1]}"
  wait_app_end 20
}

# wm_close_gone TITLE MINW MAXW WHAT: the window manager's close on that window takes it away.
wm_close_gone() {
  local d
  d=$(find_window "$1" "$2" "$3" 10) || fail "no $4"
  sleep 0.5
  screenshot "$(tr ' /' '--' <<<"$4")"
  click_wm_close "$d"
  wait_gone "$1" "$2" "$3" 10 || fail "the window manager's close left the $4 open"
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
  wm_close_gone Scanner 300 700 "mode question"
  sleep 0.5
  tab_selected "$(main_window)" "${BASIC_TAB_EDGE[@]}" || fail "closing the mode question changed the tab"
  # Preferences with the folder chooser over it: the chooser goes, then Preferences (its Cancel: the format stays).
  click_bottom "$w" "${PREFS_FROM_BOTTOM[@]}"
  p=$(find_window Preferences 300 500 10) || fail "no preferences dialog"
  click_in "$p" "${PREFS_SAVE_TAB[@]}"
  open_menu "$p" "${PREFS_FORMAT[@]}"
  click_in "$p" "${PREFS_FORMAT_TIFF[@]}"
  click_in "$p" "${PREFS_BROWSE[@]}"
  wm_close_gone "Choose a Folder" 300 800 "folder chooser"
  find_window Preferences 300 500 2 >/dev/null || fail "closing the folder chooser closed Preferences"
  wm_close_gone Preferences 300 500 "preferences"
  # The output-size editor.
  open_menu "$w" "${OUTPUT_SIZE_POPUP[@]}"
  key Up Return  # from "Flexible", lit and first, Up goes round to the last: "Add/Delete..."
  wm_close_gone "Output Size Settings" 400 500 "output size settings"
  # After a preview, another source: the alert says the preview will be cleared; its cancel keeps the source.
  preview
  local source; source=$(region_sum "$(main_window)" "${SOURCE_VALUE[@]}")
  open_menu "$(main_window)" "${SOURCE_POPUP[@]}"
  screenshot source-menu
  key Down Down Down Down Return  # from the first, lit: the fifth, a film
  wm_close_gone Scanner 300 800 "preview cleared alert"
  sleep 0.5
  [ "$(region_sum "$(main_window)" "${SOURCE_VALUE[@]}")" = "$source" ] || fail "closing the preview alert changed the source"
  click_in "$(main_window)" "${COLOR_PATTERN[@]}"
  wm_close_gone "Color Pattern" 600 1000 "color pattern"
  # The save notice: its OK. Preferences were cancelled, so the scan is a JPEG in the pictures folder.
  click_in "$(main_window)" "${SCAN[@]}"
  wait_files 1 'IMG_*.jpg' 60
  wm_close_gone Scanner 300 600 "save notice"
  [ -z "$(find "$home/pictures/scans" -name 'IMG_*')" ] || fail "the cancelled preferences were kept"
  # Favourite Settings, from the advanced tab.
  to_advanced_tab
  open_menu "$(main_window)" "${FAVORITES_POPUP[@]}"
  key Down Down Return  # from "Custom Settings", lit, to "Add/Delete..."
  wm_close_gone "Favorite Settings" 400 500 "favorite settings"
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
  sleep 1.5
  wm_close_gone Pictavo 250 400 "progress window"
  sleep 1
  screenshot cancelled
  if find_window Scanner 200 700 2 >/dev/null; then screenshot cancel-message; key Return; fi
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
  find_window Pictavo 250 400 20 >/dev/null || fail "no progress window"
  sleep 1
  p=$(find_window Pictavo 250 400 5) || fail "no progress window"
  screenshot folded
  h=$(cut -d' ' -f5 <<<"$p")
  # Folded, the window is as tall as the message and information areas, with no empty band.
  [ "$h" -le 320 ] || fail "the folded progress window is $h high: an empty band below its information"
  # The triangle sits on the last row of the information area, just above the bottom margin.
  click_in "$p" 26 $((h - 41))
  sleep 1.5
  q=$(find_window Pictavo 250 400 5) || fail "no progress window after unfolding"
  screenshot unfolded
  [ "$(cut -d' ' -f5 <<<"$q")" -gt $((h + 40)) ] || fail "the window did not grow for its detail"
  # The band the rows take, against an empty band of the same size at the window's bottom edge.
  blank=$(region_sum "$q" 0 $(($(cut -d' ' -f5 <<<"$q") - 12)) 300 10)
  [ "$(region_sum "$q" 0 $((h + 10)) 300 10)" != "$blank" ] || fail "the detail rows are not drawn"
  click_wm_close "$q"
  wait_gone Pictavo 250 400 10 || fail "the window manager's close left the progress window open"
  close_main
}

# (finding 6) a modal dialog minimised through the window manager: once the program is activated
# again (as from a task list), the dialog and the main window are back together.
journey_minimise() {
  start_display wm
  start_app
  local w p id
  w=$(main_window)
  id=$(cut -d' ' -f1 <<<"$w")
  click_bottom "$w" "${PREFS_FROM_BOTTOM[@]}"
  p=$(find_window Preferences 300 500 10) || fail "no preferences dialog"
  sleep 0.5
  xdotool windowminimize "$(cut -d' ' -f1 <<<"$p")"
  # A window manager that keeps to the dialog's own buttons (it has no minimise) leaves it shown.
  if wait_gone Preferences 300 500 5; then
    sleep 0.5
    screenshot minimised
    xdotool windowactivate "$id" 2>/dev/null || true
    p=$(find_window Preferences 300 500 10) || fail "Preferences did not come back with the program"
    main_window 5 >/dev/null || fail "the main window did not come back with the program"
    sleep 0.5
    screenshot back
  else
    screenshot not-minimised
    p=$(find_window Preferences 300 500 2) || fail "no preferences dialog"
  fi
  click_bottom "$p" "${PREFS_CANCEL_FROM_BOTTOM[@]}"
  wait_gone Preferences 300 500 10 || fail "the preferences dialog stayed after Cancel"
  close_main
}

# tab_to WINDOW-LINE X Y W H: Tab until the control in that box of the window shows the focus ring
# (what the box shows changes as the ring comes; nothing else moves while the mouse rests).
tab_to() {
  local base
  base=$(region_sum "$@")
  for _ in $(seq 60); do
    key Tab
    [ "$(region_sum "$@")" != "$base" ] && return 0
  done
  return 1
}

# tab_lights WINDOW-LINE BOX BASE [STOP-BOX STOP-BASE]: Tab until the box shows something other than
# its BASE (the focus ring came), at most 80 presses; prints how many it took. Fails (status 2)
# when the ring leaves STOP-BOX and comes back to it first: Tab went past the box's place in the
# round.
tab_lights() {
  local n left=""
  for n in $(seq 80); do
    xdotool key Tab
    sleep 0.15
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
  local before="" now looks=()
  for _ in $(seq 20); do
    # shellcheck disable=SC2068
    now=$(region_sums "$w" ${boxes[@]} | tr '\n' ' ')
    [ "$now" = "$before" ] && break
    before=$now
    sleep 0.5
  done
  looks+=("$now")
  for _ in 1 2; do
    xdotool key Tab
    sleep 0.2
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
    xdotool key shift+Tab
    sleep 0.2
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
  other_id=""
  for _ in $(seq 100); do
    other_id=$(xdotool search --onlyvisible --name '^Event Tester$' 2>/dev/null | head -1 || true)
    [ -n "$other_id" ] && break
    sleep 0.1
  done
  [ -n "$other_id" ] || fail "the other program showed no window"
  sleep 0.5
  xdotool mousemove 15 600 && sleep 0.15 && xdotool click 1
  sleep 0.5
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
  for _ in $(seq 200); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$second" 2>/dev/null && { kill -9 "$second"; fail "the second start did not end"; }
  wait "$second" || fail "the second start ended with a failure"
  app_running || fail "the first program ended on the second start"
}

# wait_active ID: the window manager's active window becomes ID.
wait_active() {
  for _ in $(seq 50); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0; sleep 0.1; done
  return 1
}

# (n) a second start on the same settings folder: the running program's main window comes to the
# front, above the other program that had covered it, and takes the keyboard; the second process
# ends; one main window remains. With Preferences up, Preferences comes with it, above it.
journey_second_start() {
  start_display wm
  start_app
  local w main p prefs
  w=$(main_window)
  read -r main _ <<<"$w"
  sleep 1
  other_program
  screenshot covered
  second_start_hands_over
  w=$(main_window)
  read -r main _ <<<"$w"
  wait_active "$main" || fail "the main window did not come to the front (active: $(xdotool getactivewindow))"
  wait_until 10 above "$main" "$other_id" || fail "the main window is not above the other program"
  screenshot main-in-front
  [ "$(windows | awk '$4 >= 1000 && $6 == "Scanner"' | wc -l)" -eq 1 ] || fail "not one main window: $(windows)"
  # With a modal window up.
  click_bottom "$w" "${PREFS_FROM_BOTTOM[@]}"
  p=$(find_window Preferences 300 500 10) || fail "no preferences dialog"
  read -r prefs _ <<<"$p"
  other_program
  screenshot covered-with-preferences
  second_start_hands_over
  w=$(main_window)
  read -r main _ <<<"$w"
  p=$(find_window Preferences 300 500 10) || fail "Preferences went away"
  read -r prefs _ <<<"$p"
  wait_active "$prefs" || fail "Preferences did not come to the front (active: $(xdotool getactivewindow))"
  wait_until 10 above "$prefs" "$main" || fail "Preferences is not above the main window"
  wait_until 10 above "$main" "$other_id" || fail "the main window is not above the other program"
  screenshot preferences-in-front
  kill "$other_pid" 2>/dev/null
  click_bottom "$p" "${PREFS_CANCEL_FROM_BOTTOM[@]}"
  wait_gone Preferences 300 500 10 || fail "the preferences dialog stayed after Cancel"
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
  sleep 2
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
  find_window Scanner 300 600 30 >/dev/null || fail "no save notice after the scan"
  screenshot save-notice
  key Return
  wait_gone Scanner 300 600 10 || fail "Return left the save notice open"
  tab_to "$w" "${PREFS_BOX[@]}" || fail "Tab did not reach Preferences"
  key space
  p=$(find_window Preferences 300 500 10) || fail "Space on Preferences opened no dialog"
  sleep 0.5
  key Tab
  screenshot preferences-focus
  key Escape
  wait_gone Preferences 300 500 10 || fail "Escape left the preferences dialog open"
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
  sleep 2
  tab_to "$w" "${PREFS_BOX[@]}" || fail "Tab did not reach Preferences"
  key space
  p=$(find_window Preferences 300 500 10) || fail "Space on Preferences opened no dialog"
  sleep 0.5
  tab_round "$p" preferences Tabs="${PREFS_TABS_BOX[*]}" "Preview When Starting=${PREFS_GROUP1_BOX[*]}" \
    "Crop Frame=${PREFS_GROUP2_BOX[*]}" "Thumbnail Size=${PREFS_GROUP3_BOX[*]}" Cancel="${PREFS_CANCEL_BOX[*]}" \
    OK="${PREFS_OK_BOX[*]}"
  key Escape
  wait_gone Preferences 300 500 10 || fail "Escape left the preferences dialog open"
  # The advanced tab: Tab to the tabs, Right, and Return on the question about the other mode.
  tab_to "$w" "${TABS_BOX[@]}" || fail "Tab did not reach the tabs"
  key Right
  find_window Scanner 300 700 10 >/dev/null || fail "Right on the tabs asked no question about the advanced tab"
  screenshot mode-question
  key Return
  wait_gone Scanner 300 700 10 || fail "Return left the question open"
  sleep 1
  w=$(main_window)
  tab_selected "$w" "${ADVANCED_TAB_EDGE[@]}" || fail "the advanced tab is not shown"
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
  local d before after
  d=$(find_window "Select a Scanner" 300 700 40) || fail "no device-select dialog"
  # Both scanners listed: the second row shows dark text.
  local row=$((SECOND_SCANNER_ROW[1] - 6)) listed="" x y
  read -r _ x y _ _ <<<"$d"
  for _ in $(seq 100); do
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
  key Tab
  [ "$(region_sum "$d" "${edge[@]}")" != "$ring" ] || fail "the list showed no focus ring at the start (a Tab changed nothing at its edge)"
  key shift+Tab
  [ "$(region_sum "$d" "${edge[@]}")" = "$ring" ] || fail "Shift+Tab did not bring the ring back to the list"
  # The list opens with its first row chosen: one Down chooses the second.
  local first_before
  first_before=$(region_sum "$d" 10 $((row - 17)) 300 12)
  before=$(region_sum "$d" 10 "$row" 300 12)
  key Down
  after=$(region_sum "$d" 10 "$row" 300 12)
  screenshot second-selected
  [ "$before" != "$after" ] || fail "Down did not select the second scanner"
  [ "$(region_sum "$d" 10 $((row - 17)) 300 12)" != "$first_before" ] || fail "the first scanner stayed selected"
  key Return
  wait_gone "Select a Scanner" 300 700 20 || fail "Return left the device-select dialog open"
  main_window >/dev/null
  screenshot main-window
  close_main
}

# Sourced by another journey file for its steps: the journeys here are run only when called.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0
case "$JOURNEY" in
  save_notice) journey_save_notice wm ;;
  save_notice_no_wm) journey_save_notice none ;;
  save_notice_sane) journey_save_notice_sane ;;
  reopen) journey_reopen ;;
  advanced) journey_advanced ;;
  two_scanners) journey_two_scanners ;;
  cancel) journey_cancel ;;
  help) journey_help ;;
  preferences) journey_preferences ;;
  information) journey_information ;;
  favorites) journey_favorites ;;
  output_size) journey_output_size ;;
  beside_other) journey_beside_other ;;
  drag) journey_drag ;;
  wm_close) journey_wm_close ;;
  wm_close_progress) journey_wm_close_progress ;;
  progress_detail) journey_progress_detail ;;
  minimise) journey_minimise ;;
  second_start) journey_second_start ;;
  keyboard) journey_keyboard ;;
  keyboard_order) journey_keyboard_order ;;
  keyboard_two_scanners) journey_keyboard_two_scanners ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
