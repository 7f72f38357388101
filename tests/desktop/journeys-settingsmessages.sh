#!/usr/bin/env bash
# Desktop journeys of the messages that name a folder or a file the user has to mend: a save folder
# removed or read-only, the program's defaults file with a folder in its place, settings files
# edited by hand with a mistake, and all three settings files links to FIFOs.
# Usage: journeys-settingsmessages.sh NAME [WM]   (NAME as listed at the end; WM openbox when not given)
# Environment: TRIVOLAN_BIN (the program), JOURNEY_OUT (screenshots), TRIVOLAN_RESOURCE_DIR (optional).
JOURNEY=$1
JOURNEY_WM=${2:-openbox}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journey-lib.sh
. "$here/journey-lib.sh"

# Close, and the program ends.
# Where a message box's OK button is, from the box's bottom-left corner.
MESSAGE_OK_FROM_BOTTOM=(354 28)

# Waits for a message box of ours (over the main window, titled as it), photographs it as NAME
# and answers it with OK.
see_message() {
  local line
  line=$(find_box Scanner 60) || fail "no message: $2"
  screenshot "$1"
  click_bottom "$line" "${MESSAGE_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "the message stayed after OK"
}

# Waits for a settings message (the driver's box, as wide as the file names it holds need),
# photographs it as NAME and answers it with Return, its OK being the default.
see_wide_message() {
  find_box Scanner 60 >/dev/null || fail "no message: $2"
  screenshot "$1"
  opened Scanner box
  key Return
  box_gone Scanner 10 || fail "the message stayed after Return"
}

# A scan into a save folder the user chose that is gone since, or on a read-only disk: a message
# naming the folder, the window stays, and once the folder is back (writable) the next scan saves
# there. (The default folder would be made again: the chosen one is named in the preferences.)
journey_refused_folder() {
  local how=$1 chosen="$home/chosen"
  save_folder_chosen "$chosen"
  start_display wm
  start_app
  # Preferences without "PreviewWhenStart": the start previews.
  start_preview_ended
  # Taken away once the program has chosen it.
  if [ "$how" = read_only ]; then
    small_disk "$chosen" ro,size=64k
  else
    rm -rf "$chosen"
  fi
  click_in "$(main_window)" "${SCAN[@]}"
  see_message "$how-folder-message" "after the scan into the $how folder"
  if [ "$how" = read_only ]; then umount -l "$chosen"; else mkdir -p "$chosen"; fi
  app_running || fail "the program ended after the message"
  main_window >/dev/null
  click_in "$(main_window)" "${SCAN[@]}"
  for _ in $(seq "$(scaled 600)"); do [ -n "$(find "$chosen" -maxdepth 1 -name 'IMG_*')" ] && break; sleep 0.1; done
  [ -n "$(find "$chosen" -maxdepth 1 -name 'IMG_*')" ] || fail "no file in $chosen once the folder was back"
  answer_notice
  close_now
}

# The program's own defaults file with a folder in its place: the start says so once, in a
# message naming the file, the scans save, and nothing more is said.
journey_defaults_file() {
  mkdir -p "$home/config/trivolan/trivolan.plist/inside"
  start_display wm
  start_app
  see_wide_message defaults-file-message "at the start"
  click_in "$(main_window)" "${SCAN[@]}"
  wait_files 1 'IMG_*' 60
  answer_notice
  box_gone Scanner 0 || fail "a second message"
  close_now
}

# Settings files edited by hand with a mistake, at two starts: each start says in one message
# which files could not be read and where each was kept, and the second keeps the first's beside
# its own, as they were.
journey_broken_settings() {
  local folder="$home/config/trivolan" start
  mkdir -p "$folder"
  start_display wm
  for start in 1 2; do
    printf '<plist>my settings, mistake %s' "$start" >"$folder/Preference.xml"
    printf '<plist>the scanner, mistake %s' "$start" >"$folder/trivolan.plist"
    start_app
    see_wide_message "broken-settings-$start" "at start $start"
    main_window >/dev/null
    box_gone Scanner 0 || fail "a second message at start $start"
    close_now
  done
  local name kept
  for name in Preference.xml trivolan.plist; do
    for start in 1 2; do
      kept="$folder/$name.unreadable"
      [ "$start" = 1 ] || kept="$kept-$start"
      [ -f "$kept" ] || fail "no $kept"
      grep -q "mistake $start" "$kept" || fail "$kept does not hold mistake $start"
    done
  done
}

# All three settings files links to FIFOs: one message names every file, and nothing more is said.
journey_fifo_links() {
  local folder="$home/config/trivolan" name
  mkdir -p "$folder" "$home/fifos"
  for name in InitSetting.xml Preference.xml trivolan.plist; do
    mkfifo "$home/fifos/$name"
    ln -s "$home/fifos/$name" "$folder/$name"
  done
  start_display wm
  start_app
  see_wide_message fifo-links-message "at the start"
  main_window >/dev/null
  box_gone Scanner 0 || fail "a second message"
  close_now
  for name in InitSetting.xml Preference.xml trivolan.plist; do
    [ -L "$folder/$name" ] || fail "the link $name was not left as it is"
  done
}

case "$JOURNEY" in
  gone_folder) journey_refused_folder gone ;;
  read_only_folder) journey_refused_folder read_only ;;
  defaults_file) journey_defaults_file ;;
  broken_settings) journey_broken_settings ;;
  fifo_links) journey_fifo_links ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
