#!/usr/bin/env bash
# Desktop journeys of the save folder: a fresh account's first scan, and a save folder that is full.
# Usage: journeys-savefolder.sh NAME [WM]   (NAME as listed at the end; WM openbox when not given)
# Environment: TRIVOLAN_BIN (the program), JOURNEY_OUT (screenshots), TRIVOLAN_RESOURCE_DIR (optional).
JOURNEY=$1
JOURNEY_WM=${2:-openbox}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journey-lib.sh
. "$here/journey-lib.sh"

preview_now() {
  local w before; w=$(main_window)
  before=$(preview_picture "$w")
  click_in "$w" "${PREVIEW[@]}"
  wait_preview "$w" "$before" || fail "the preview did not end: $preview_unended"
}

# close_now: Close, and the program ends.
close_now() {
  click_bottom "$(main_window)" "${CLOSE_FROM_BOTTOM[@]}"
  wait_app_end 20
}

# files_in FOLDER: the pictures saved there.
files_in() { find "$1" -maxdepth 1 -name 'IMG_*' | wc -l; }

# answer_notice: the save notice after a scan, shown and answered with OK.
answer_notice() {
  local notice
  notice=$(find_window Scanner 300 600 60) || fail "no save notice after the scan"
  screenshot save-notice
  click_bottom "$notice" "${NOTICE_OK_FROM_BOTTOM[@]}"
  wait_gone Scanner 300 600 10 || fail "the save notice stayed after OK"
}

# A fresh account: a home without a pictures folder, the desktop's user-dirs.dirs naming a
# translated one, and no folder named for the program. The first scan saves there.
journey_fresh_account() {
  start_display wm
  export HOME="$home/fresh-home"
  mkdir -p "$HOME"
  # shellcheck disable=SC2016
  printf 'XDG_PICTURES_DIR="$HOME/Bilder"\n' >"$home/config/user-dirs.dirs"
  JOURNEY_PICTURES_DIR="" start_app
  main_window >/dev/null
  preview_now
  click_in "$(main_window)" "${SCAN[@]}"
  for _ in $(seq 600); do [ "$(files_in "$HOME/Bilder")" -ge 1 ] && break; sleep 0.1; done
  [ "$(files_in "$HOME/Bilder")" -eq 1 ] || fail "no file in the desktop's pictures folder $HOME/Bilder"
  answer_notice
  [ ! -e "$HOME/Pictures" ] || fail "a folder the desktop does not name was made"
  close_now
}

# message_boxes: the lines of our message boxes shown (their width; not the progress window).
message_boxes() { windows | awk '$4 >= 410 && $4 <= 440 && $6 != "Pictavo"'; }

# the_message_box: "id x y w h" of a message box of ours, whatever its title.
the_message_box() {
  local line
  for _ in $(seq 600); do
    line=$(message_boxes | awk '{ print $1, $2, $3, $4, $5; exit }')
    [ -n "$line" ] && { echo "$line"; return 0; }
    sleep 0.1
  done
  return 1
}

# A save folder on a full disk: the message names the folder and why, the window stays, and once
# the disk has room the next scan saves.
journey_full_folder() {
  mount -t tmpfs -o size=16k tmpfs "$home/pictures" 2>/dev/null || { echo "journey $JOURNEY skipped: no small file system can be mounted here"; exit 0; }
  start_display wm
  start_app
  main_window >/dev/null
  preview_now
  click_in "$(main_window)" "${SCAN[@]}"
  local box
  box=$(the_message_box) || { umount -l "$home/pictures"; fail "no message after the scan into the full folder"; }
  screenshot full-folder-message
  key Return
  umount -l "$home/pictures"
  for _ in $(seq 100); do [ -z "$(message_boxes)" ] && break; sleep 0.1; done
  [ -z "$(message_boxes)" ] || fail "the message stayed after Return"
  app_running || fail "the program ended after the message"
  main_window >/dev/null
  screenshot after-the-message
  # The folder has room again: the next scan saves.
  click_in "$(main_window)" "${SCAN[@]}"
  wait_files 1 'IMG_*' 60
  answer_notice
  close_now
}

case "$JOURNEY" in
  fresh_account) journey_fresh_account ;;
  full_folder) journey_full_folder ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
