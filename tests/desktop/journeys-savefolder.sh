#!/usr/bin/env bash
# Desktop journeys of the save folder: a fresh account's first scan, and a save folder that is full.
# Usage: journeys-savefolder.sh NAME [WM]   (NAME as listed at the end; WM openbox when not given)
# Environment: TRIVOLAN_BIN (the program), JOURNEY_OUT (screenshots), TRIVOLAN_RESOURCE_DIR (optional).
JOURNEY=$1
JOURNEY_WM=${2:-openbox}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journey-lib.sh
. "$here/journey-lib.sh"

# files_in FOLDER: the pictures saved there.
files_in() { find "$1" -maxdepth 1 -name 'IMG_*' | wc -l; }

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
  answer_notice save-notice
  [ ! -e "$HOME/Pictures" ] || fail "a folder the desktop does not name was made"
  close_now
}

# A save folder on a full disk: the message names the folder and why, the window stays, and once
# the disk has room the next scan saves.
journey_full_folder() {
  small_disk "$home/pictures" size=16k
  start_display wm
  start_app
  main_window >/dev/null
  preview_now
  click_in "$(main_window)" "${SCAN[@]}"
  # The message is a box over the main window, titled as it; the save notice is too, but comes
  # only after a saved file.
  find_box Scanner 60 >/dev/null || fail "no message after the scan into the full folder"
  screenshot full-folder-message
  [ "$(files_in "$home/pictures")" -eq 0 ] || fail "a file was saved into the full folder"
  key Return
  umount -l "$home/pictures"
  box_gone Scanner 10 || fail "the message stayed after Return"
  app_running || fail "the program ended after the message"
  main_window >/dev/null
  screenshot after-the-message
  # The folder has room again: the next scan saves.
  click_in "$(main_window)" "${SCAN[@]}"
  wait_files 1 'IMG_*' 60
  answer_notice save-notice
  close_now
}

case "$JOURNEY" in
  fresh_account) journey_fresh_account ;;
  full_folder) journey_full_folder ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
