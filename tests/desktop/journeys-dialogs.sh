#!/usr/bin/env bash
# Desktop journeys of what a dialog takes or refuses, whichever way it came: a name and a number
# set by a screen reader, a message that names a very long folder, and a number half typed when
# the window is closed. On the screen-reader journeys' own bus, with their reader and steps.
# Usage: journeys-dialogs.sh NAME [WM]   (NAME: reader_long_name, reader_gamma, long_folder,
# typed_close_button or typed_close_wm; WM openbox, icewm or fluxbox, openbox when not given)
# Environment: TRIVOLAN_BIN (the program), JOURNEY_OUT (screenshots and the trees read).
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journeys-accessibility.sh
. "$here/journeys-accessibility.sh"

eval "$(grep -E '^(PREFS_OK_FROM_BOTTOM|ADV_CLOSE_BOX)=' "$here/journeys.sh")"
eval "$(grep -E '^ADV_RESOLUTION_FIELD=' "$here/journeys-typed-area.sh")"
eval "$(grep -E '^MESSAGE_OK_FROM_BOTTOM=' "$here/journeys-settingsmessages.sh")"
[ -n "${PREFS_OK_FROM_BOTTOM[*]:-}" ] && [ -n "${ADV_RESOLUTION_FIELD[*]:-}" ] && [ -n "${MESSAGE_OK_FROM_BOTTOM[*]:-}" ] ||
  fail "the journeys' points were not found"

# value_of TITLE ROLE NAME: the text the reader reads out of that element of the window titled TITLE.
value_of() { "${READER[@]}" text "$app_pid" "$1" "$2" "$3" 2>>"$JOURNEY_OUT/reader.log"; }

# value_is TITLE ROLE NAME VALUE: it reads VALUE; has_value TITLE ROLE NAME: it reads one.
value_is() { [ "$(value_of "$1" "$2" "$3")" = "$4" ]; }
has_value() { [ -n "$(value_of "$1" "$2" "$3")" ]; }

# unread TITLE WHAT: the tree of that window kept (tree-unread.txt) and the journey ends: WHAT.
unread() {
  read_tree "$1" "$JOURNEY_OUT/tree-unread.txt"
  fail "$2"
}

# one_message SHOT WHAT: the one message box (over the window, titled "Scanner") a step brought
# has the keyboard and is answered by Return; no second one follows it.
one_message() {
  find_box Scanner 30 >/dev/null || fail "no message $2"
  opened Scanner box
  screenshot "$1"
  read_tree --active "$JOURNEY_OUT/tree-$1.txt"
  awk -F'\t' '$1 == 0 && $2 == "alert" { ok = 1 } END { exit !ok }' "$JOURNEY_OUT/tree-$1.txt" ||
    fail "the message $2 is not read as an alert"
  # Read as it is drawn, its text before its buttons, and nothing it keeps hidden.
  awk -F'\t' '$2 == "label" && !button { text = 1 } $2 == "push button" { button = 1 }
    $1 > 0 && $4 !~ /showing/ { hidden = 1 } END { exit !text || hidden }' "$JOURNEY_OUT/tree-$1.txt" ||
    fail "the message $2 does not read its text first, or holds what it does not show"
  key Return
  box_gone Scanner 10 || fail "Return left the message $2 open"
  ! find_box Scanner 3 >/dev/null || { screenshot "$1-second"; fail "a second message $2"; }
}

open_preferences_tab() {
  do_a11y Scanner "push button" Preferences... Press
  find_window Preferences 10 >/dev/null || fail "pressing Preferences opened no dialog"
  do_a11y Preferences "page tab" "$1" Press
}

# The preferences' OK clicked by the user, and the dialog gone.
preferences_ok() {
  local p
  opened Preferences
  p=$(find_window Preferences 10) || fail "the preferences went away"
  click_bottom "$p" "${PREFS_OK_FROM_BOTTOM[@]}"
  wait_gone Preferences 10 || { screenshot ok-refused; fail "OK left the preferences open $1"; }
}

# A 300-letter file name set by a screen reader (AT-SPI's editable text): its call comes back,
# then one message that Return answers, the field shortened to 64 letters, and OK closes.
journey_reader_long_name() {
  start_display wm
  start_app
  main_window >/dev/null
  open_preferences_tab Save
  local long short
  long=$(printf 'a%.0s' $(seq 300))
  short=${long:0:64}
  do_a11y Preferences text "File name:" text "$long"
  one_message long-name-message "after the long name"
  wait_until 20 value_is Preferences text "File name:" "$short" ||
    fail "the name reads '$(value_of Preferences text "File name:")' after the message, not 64 letters"
  screenshot long-name-shortened
  preferences_ok "after the name was shortened"
  opened Scanner window
  close_now
  grep -q "<string>$short</string>" "$home/config/trivolan/Preference.xml" || fail "the 64-letter name was not kept"
  echo "journey files: $JOURNEY_OUT"
}

# A monitor gamma out of its range set by a screen reader: its call comes back while the message
# it brought is still up (the reader can read the message), Return answers it, the field shows
# the stored value again, and OK closes the preferences.
journey_reader_gamma() {
  start_display wm
  start_app
  main_window >/dev/null
  open_preferences_tab Color
  local before
  before=$(value_of Preferences text "Monitor gamma:") || true
  [ -n "$before" ] || unread Preferences "no monitor gamma field read"
  do_a11y Preferences text "Monitor gamma:" text 0.01
  one_message gamma-message "after the gamma out of range"
  wait_until 20 value_is Preferences text "Monitor gamma:" "$before" ||
    fail "the gamma reads '$(value_of Preferences text "Monitor gamma:")' after the message, not $before"
  preferences_ok "after the gamma was refused"
  opened Scanner window
  echo "journey files: $JOURNEY_OUT"
}

# A save error naming a 4074-character folder: the message fits the screen, its OK on it and
# answering it; the whole folder is in the message's description, as a screen reader reads it.
journey_long_folder() {
  local chosen="$home/long" n
  while [ ${#chosen} -lt 4074 ]; do
    n=$((4074 - ${#chosen} - 1))
    [ "$n" -le 200 ] || n=200
    chosen+="/$(printf 'f%.0s' $(seq "$n"))"
  done
  [ ${#chosen} -eq 4074 ] || fail "the folder's name is ${#chosen} characters long"
  save_folder_chosen "$chosen"
  start_display wm
  start_app
  start_preview_ended
  rm -rf "$home/long"
  click_in "$(main_window)" "${SCAN[@]}"
  local box x y w h sw sh
  box=$(find_box Scanner 60) || fail "no message after the scan into the folder that is gone"
  opened Scanner box
  screenshot long-folder-message
  read -r _ x y w h <<<"$box"
  read -r sw sh <<<"$(xdotool getdisplaygeometry)"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$sw" ] && [ $((y + h)) -le "$sh" ] ||
    fail "the message ($x $y $w $h) does not fit the screen ($sw x $sh)"
  read_tree --active "$JOURNEY_OUT/tree-long-folder-message.txt"
  grep -qF "$chosen" "$JOURNEY_OUT/tree-long-folder-message.txt" || fail "the whole folder cannot be read in the message"
  click_bottom "$box" "${MESSAGE_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "OK left the message open"
  app_running || fail "the program ended after the message"
  opened Scanner window
  echo "journey files: $JOURNEY_OUT"
}

# 175 typed into the advanced tab's resolution (no Tab, no Return), then the window closed by its
# Close button or by the window manager: the next start shows 175 either way.
journey_typed_close() {
  local how=$1 w
  start_display wm
  start_app
  w=$(main_window)
  click_in "$w" "${ADVANCED_TAB[@]}"
  find_box Scanner 10 >/dev/null || fail "no question on the way to the advanced tab"
  opened Scanner box
  key Return
  box_gone Scanner 10 || fail "Return left the question open"
  opened Scanner window
  w=$(main_window)
  wait_until 20 has_value Scanner text "Resolution :" || true
  local before
  before=$(value_of Scanner text "Resolution :") || true
  [ -n "$before" ] && [ "$before" != 175 ] || unread Scanner "the resolution reads '$before' before the typing"
  click_in "$w" "${ADV_RESOLUTION_FIELD[@]}"
  key ctrl+a
  xdotool type --delay 80 175
  wait_until 20 value_is Scanner text "Resolution :" 175 || fail "the typed 175 is not in the field"
  screenshot typed-175
  if [ "$how" = wm ]; then
    click_wm_close "$w"
  else
    click_in "$w" $((ADV_CLOSE_BOX[0] + ADV_CLOSE_BOX[2] / 2)) $((ADV_CLOSE_BOX[1] + ADV_CLOSE_BOX[3] / 2))
    # The first press takes the number, as a press on any control does; the next one closes.
    wait_until 10 bash -c '! kill -0 "$1" 2>/dev/null' _ "$app_pid" ||
      click_in "$w" $((ADV_CLOSE_BOX[0] + ADV_CLOSE_BOX[2] / 2)) $((ADV_CLOSE_BOX[1] + ADV_CLOSE_BOX[3] / 2))
  fi
  wait_app_end 30
  start_app
  main_window >/dev/null
  wait_until 30 value_is Scanner text "Resolution :" 175 ||
    fail "after the $how close the next start shows '$(value_of Scanner text "Resolution :")', not 175"
  screenshot next-start
  echo "journey files: $JOURNEY_OUT"
}

case "$JOURNEY" in
  reader_long_name) journey_reader_long_name ;;
  reader_gamma) journey_reader_gamma ;;
  long_folder) journey_long_folder ;;
  typed_close_button) journey_typed_close button ;;
  typed_close_wm) journey_typed_close wm ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
