# Desktop journeys of scanning and the dialogs: the save notice, the advanced tab's panels, two scanners, Cancel, Help, Preferences, Scan Information, favourites and output sizes.
# Sourced by journeys.sh, whose points and steps they use; run through it (journeys.sh NAME WM).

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
  local q
  q=$(find_box Scanner 10) || fail "no question on the change of mode"
  screenshot advanced-question
  echo "question: $q" >&2
  click_bottom "$q" "${QUESTION_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "the question stayed after OK"
  opened Scanner window
  w=$(main_window)
  read -r id x y _ _ <<<"$w"
  xdotool windowmove "$id" 20 30
  # The window manager moves it in its own time.
  for _ in $(seq "$(scaled 100)"); do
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
  for _ in $(seq "$(scaled 30)"); do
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
  q=$(find_box Scanner 10) || fail "no question on the change of mode"
  screenshot mode-question
  click_bottom "$q" "${QUESTION_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "the question stayed after OK"
  wait_until 20 tab_selected "$(main_window)" "${ADVANCED_TAB_EDGE[@]}" || fail "the advanced tab is not shown"
  # After a scan its controls come once the picture is saved: ready once Preview is drawn enabled.
  wait_blue_button "$(main_window)" "${ADV_PREVIEW[@]}" 30 || fail "the advanced tab stayed disabled"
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
    find_window "${ADV_DIALOG_TITLES[$i]}" 10 >/dev/null || fail "no ${ADV_DIALOG_TITLES[$i]} dialog"
  done
  screenshot dialogs
  d=$(find_window Brightness/Contrast)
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
    d=$(find_window "$title" 5) || fail "$title went away"
    click_title "$d"
    click_bottom "$d" "${DIALOG_CLOSE_FROM_BOTTOM[@]}"
    wait_gone "$title" 5 || fail "$title did not close"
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
  d=$(find_window "Select a Scanner" 40) || fail "no device-select dialog"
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
  p=$(find_window Pictavo 20) || fail "no progress window"
  screenshot scanning
  click_in "$p" $(($(cut -d' ' -f4 <<<"$p") / 2)) "$PROGRESS_CANCEL_TOP"
  wait_gone Pictavo 20 || fail "the progress window stayed after Cancel"
  app_running || fail "the program ended on a Cancel"
  main_window 2 >/dev/null || fail "the main window closed on a Cancel"
  # The keyboard back with the program: on the main window, or on a message over it.
  opened Scanner
  screenshot cancelled
  # Whatever the program says about the cancel, it is answered like a person would.
  local m
  if m=$(find_box Scanner 2); then screenshot cancel-message; key Return; fi
  [ "$(count_files 'IMG_*')" -eq 0 ] || fail "a file was left by the cancelled scan"
  [ -z "$(find "$home/tmp" -type f \( -name 'PVTO_tmp*' -o -path '*trivolan-run-*' ! -name .owner \) 2>/dev/null)" ] ||
    fail "temporary files left after Cancel"
  scan_and_answer_notice 1 click
  close_main
}

# kept_close_ends_the_run WHY: a close kept by the main window ends the run within a minute, with
# status 0 and the settings written after the close was asked ("$home/close-asked"); else fails
# saying WHY.
kept_close_ends_the_run() {
  local deadline=$((SECONDS + $(scaled 60))) status
  while app_running; do
    [ "$SECONDS" -lt "$deadline" ] || { screenshot close-forgotten; fail "$1"; }
    sleep 0.1
  done
  wait "$app_pid" && status=0 || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "the kept close ended the program with status $status, not 0"
  [ "$home/config/trivolan/Preference.xml" -nt "$home/close-asked" ] || fail "Preference.xml was not written at the end"
}

# (i) The window manager's close of the main window while a long scan holds it is kept, not
# refused: the scan goes on (its progress window stays); once it is cancelled the run ends as by
# Close, status 0, its settings written, no file of the cancelled scan and no temporary file left.
journey_close_while_scanning() {
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/slow-scanner.plist" start_app
  local w p; w=$(main_window)
  preview
  click_in "$w" "${SCAN[@]}"
  p=$(find_window Pictavo 20) || fail "no progress window"
  : >"$home/close-asked"
  click_wm_close "$w"
  p=$(find_window Pictavo 5) || fail "no progress window after the close: the close ended the scan"
  app_running || fail "the program ended on a close while scanning"
  screenshot close-kept
  click_in "$p" $(($(cut -d' ' -f4 <<<"$p") / 2)) "$PROGRESS_CANCEL_TOP"
  # Whatever the program says about the cancel, it is answered like a person would; then the kept
  # close ends the run.
  if find_box Scanner 5 >/dev/null; then screenshot cancel-message; key Return; fi
  kept_close_ends_the_run "the close kept while scanning did not end the run once the scan was over"
  [ "$(count_files 'IMG_*')" -eq 0 ] || fail "a file was left by the cancelled scan"
  [ -z "$(find "$home/tmp" -type f \( -name 'PVTO_tmp*' -o -path '*trivolan-run-*' ! -name .owner \) 2>/dev/null)" ] ||
    fail "temporary files left after the run"
}

# (d) the window manager's close on the main window while the save notice stands over it: the
# notice stays to be answered, and once it is, the close is done: the run ends as by Close.
journey_close_during_notice() {
  start_display wm
  start_app
  local w notice; w=$(main_window)
  preview
  click_in "$w" "${SCAN[@]}"
  wait_files 1 'IMG_*' 60
  notice=$(find_box Scanner 30) || fail "no save notice after the scan"
  : >"$home/close-asked"
  click_wm_close "$w"
  notice=$(find_box Scanner 5) || fail "the close of the main window took the save notice away"
  app_running || fail "the program ended with the save notice unanswered"
  screenshot close-kept-under-notice
  click_bottom "$notice" "${NOTICE_OK_FROM_BOTTOM[@]}"
  kept_close_ends_the_run "the close asked while the save notice stood was not done once it was answered"
  [ "$(count_files 'IMG_*')" -eq 1 ] || fail "expected the one picture scanned, found $(count_files 'IMG_*')"
}

# (e) Help from the toolbar opens the help page in the browser (a recording stand-in here).
journey_help() {
  start_display wm
  export JOURNEY_BROWSER_LOG="$home/browser.log"
  TRIVOLAN_BROWSER="$here/record-browser.sh" start_app
  local w; w=$(main_window)
  click_in "$w" "${HELP_BUTTON[@]}"
  for _ in $(seq "$(scaled 50)"); do [ -s "$JOURNEY_BROWSER_LOG" ] && break; sleep 0.1; done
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

# stays_active TITLE: the active window comes to be the one with that title within 5 s and is
# still it a moment later (a window manager may pass the focus through another window first).
stays_active() {
  for _ in $(seq "$(scaled 50)"); do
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
  p=$(find_window Preferences 10) || fail "no preferences dialog from the advanced tab"
  screenshot advanced-preferences
  click_bottom "$p" "${PREFS_CANCEL_FROM_BOTTOM[@]}"
  wait_gone Preferences 10 || fail "the preferences dialog stayed after Cancel"
  click_in "$w" "${BASIC_TAB[@]}"
  if q=$(find_box Scanner 3); then click_bottom "$q" "${QUESTION_OK_FROM_BOTTOM[@]}"; fi
  wait_until 20 tab_selected "$(main_window)" "${BASIC_TAB_EDGE[@]}" || fail "the basic tab is not shown"
  w=$(main_window)
  click_bottom "$w" "${PREFS_FROM_BOTTOM[@]}"
  p=$(find_window Preferences 10) || fail "no preferences dialog from the basic tab"
  click_in "$p" "${PREFS_SAVE_TAB[@]}"
  open_menu "$p" "${PREFS_FORMAT[@]}"
  screenshot format-menu
  click_in "$p" "${PREFS_FORMAT_TIFF[@]}"
  # The folder chooser left by the window manager's close, then by its button: each time the
  # keyboard goes back to Preferences.
  click_in "$p" "${PREFS_BROWSE[@]}"
  c=$(find_window "Choose a Folder" 10) || fail "no folder chooser"
  opened "Choose a Folder"
  click_wm_close "$c"
  wait_gone "Choose a Folder" 10 || fail "the window manager's close left the folder chooser open"
  stays_active Preferences || fail "after the folder chooser's close the active window is \"$(active_title)\", not Preferences"
  click_in "$p" "${PREFS_BROWSE[@]}"
  c=$(find_window "Choose a Folder" 10) || fail "no folder chooser"
  click_in "$c" "${CHOOSER_FIRST_ROW[@]}"
  screenshot chooser
  click_bottom "$c" "${CHOOSER_OPEN_FROM_BOTTOM[@]}"
  wait_gone "Choose a Folder" 10 || fail "the folder chooser stayed"
  stays_active Preferences || fail "after the folder chooser's Open the active window is \"$(active_title)\", not Preferences"
  screenshot preferences-set
  click_bottom "$p" "${PREFS_OK_FROM_BOTTOM[@]}"
  wait_gone Preferences 10 || fail "the preferences dialog stayed after OK"
  preview
  w=$(main_window)
  click_in "$w" "${SCAN[@]}"
  for _ in $(seq "$(scaled 600)"); do [ -n "$(find "$home/pictures/scans" -name 'IMG_*.tif*')" ] && break; sleep 0.1; done
  [ -n "$(find "$home/pictures/scans" -name 'IMG_*.tif*')" ] || fail "no TIFF file in the chosen folder"
  [ "$(count_files 'IMG_*')" -eq 0 ] || fail "a file went to the old folder"
  local notice
  notice=$(find_box Scanner 30) || fail "no save notice"
  click_bottom "$notice" "${NOTICE_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "the save notice stayed after OK"
  close_main
}

# (d, part) the scan-information panel opens from the toolbar and closes from its title bar.
journey_information() {
  start_display wm
  start_app
  local w i; w=$(main_window)
  click_in "$w" "${INFO_BUTTON[@]}"
  i=$(find_window "Scan Information" 10) || fail "no scan-information panel"
  screenshot information
  click_wm_close "$i"
  wait_gone "Scan Information" 10 || fail "the scan-information panel did not close"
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
  screenshot advanced-after-scan
  color=$(region_sum "$w" "${IMAGE_TYPE_VALUE[@]}")
  # Saved: Add/Delete... from the menu, a name typed, Add, Save.
  open_menu "$w" "${FAVORITES_POPUP[@]}"
  screenshot favorites-menu
  key Down Down Return  # the menu opens on "Custom Settings", lit: then "Default Settings", "Add/Delete..."
  f=$(find_window "Favorite Settings" 10) || fail "no favourites dialog"
  opened "Favorite Settings"
  screenshot favorites-dialog
  click_bottom "$f" "${FAV_NAME_FROM_BOTTOM[@]}"
  key ctrl+a
  xdotool type --delay 50 Journey
  click_bottom "$f" "${FAV_ADD_FROM_BOTTOM[@]}"
  screenshot favorite-added
  click_bottom "$f" "${FAV_SAVE_FROM_BOTTOM[@]}"
  wait_gone "Favorite Settings" 10 || fail "the favourites dialog stayed after Save"
  grep -q '<string>Journey</string>' "$home/config/trivolan/Favorite.xml" || fail "the favourite was not written"
  # Picked: the image type changed to the second kind, then the favourite brings colour back.
  # Each draws the preview again, the window held meanwhile (a click then opens nothing, and the
  # window looks no different): the next click waits until the preview shows the change, as a
  # person sees it.
  local shown
  shown=$(preview_picture "$w")
  open_menu "$w" "${IMAGE_TYPE_POPUP[@]}"
  key Down Return  # from the current kind, lit, to the second
  wait_until 20 region_is_not "$w" "${IMAGE_TYPE_VALUE[@]}" "$color" || fail "the image type did not change"
  wait_preview "$w" "$shown" 60 || fail "the preview was not drawn again in the other image type: $preview_unended"
  shown=$(preview_picture "$w")
  open_menu "$w" "${FAVORITES_POPUP[@]}"
  screenshot favorites-menu-with-journey
  key Down Down Return  # from "Custom Settings", lit: "Default Settings", then the favourite
  wait_until 20 region_is "$w" "${IMAGE_TYPE_VALUE[@]}" "$color" || fail "picking the favourite did not bring its image type back"
  wait_preview "$w" "$shown" 60 || fail "the preview was not drawn again for the favourite: $preview_unended"
  screenshot favorite-picked
  # Deleted: its row chosen in the dialog, Delete, Save.
  open_menu "$w" "${FAVORITES_POPUP[@]}"
  key Down Return  # from the favourite, lit, to "Add/Delete..."
  f=$(find_window "Favorite Settings" 10) || fail "no favourites dialog the second time"
  opened "Favorite Settings"
  click_in "$f" "${FAV_FIRST_ROW[@]}"
  click_bottom "$f" "${FAV_DELETE_FROM_BOTTOM[@]}"
  local q qw
  q=$(find_box Scanner 10) || fail "no question before the delete"
  screenshot delete-question
  # Return means Cancel in this question (a deletion): OK is clicked, 65 points in from the right.
  read -r _ _ _ qw _ <<<"$q"
  click_bottom "$q" $((qw - 65)) 28
  box_gone Scanner 10 || fail "the delete question stayed after OK"
  screenshot favorite-deleted
  click_bottom "$f" "${FAV_SAVE_FROM_BOTTOM[@]}"
  wait_gone "Favorite Settings" 10 || fail "the favourites dialog stayed after Save"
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
  d=$(find_window "Output Size Settings" 10) || fail "no output-size dialog"
  opened "Output Size Settings"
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
  wait_gone "Output Size Settings" 10 || fail "the output-size dialog stayed after Save"
  screenshot output-size-chosen
  # Escape cancels the dialog.
  open_menu "$w" "${OUTPUT_SIZE_POPUP[@]}"
  key Down Return  # from the size just saved, lit (the last of the sizes), to "Add/Delete..."
  find_window "Output Size Settings" 10 >/dev/null || fail "no output-size dialog the second time"
  opened "Output Size Settings"
  key Escape
  wait_gone "Output Size Settings" 10 || fail "Escape left the output-size dialog open"
  scan_and_answer_notice 1 click
  # 100 x 50 mm at the basic mode's 300 dpi.
  local size
  size=$(identify -format '%w %h' "$(find "$home/pictures" -name 'IMG_*.jpg' | head -1)")
  read -r sw sh <<<"$size"
  [ $((sw - 1181)) -ge -3 ] && [ $((sw - 1181)) -le 3 ] && [ $((sh - 591)) -ge -3 ] && [ $((sh - 591)) -le 3 ] ||
    fail "the scan is $size pixels, not the 100 x 50 mm size added"
  close_main
}

