#!/usr/bin/env bash
# Desktop journeys of the save folder: a fresh account's first scan, a save folder that is full, and
# one where another program takes the picture's name while the picture is being saved.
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
  for _ in $(seq "$(scaled 600)"); do [ "$(files_in "$HOME/Bilder")" -ge 1 ] && break; sleep 0.1; done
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

# window_gone ID: the window is no longer shown.
window_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

# Another program's file appears at the picture's name while the picture is saved (the name was
# chosen at the scan's start, the picture is put on it at the end): the picture is saved whole
# under the next number, the other file is left as it was, and a message in the window says so,
# beside the save notice.
journey_name_taken() {
  mkdir -p "$home/scan-temp"
  # The rows come for a while after the name is chosen.
  scan_slowly_into_temp_folder "$home/scan-temp"
  local day taken picture
  day=$(date +%Y%m%d)
  taken="$home/pictures/IMG_${day}_0001.jpg"
  picture="$home/pictures/IMG_${day}_0002.jpg"
  printf 'another program wrote this' >"$taken"
  # The slowed scanner's page takes about two minutes whatever the load.
  wait_files 2 'IMG_*' 300
  [ -e "$picture" ] || fail "the picture is not under the next number: $(ls -A "$home/pictures")"
  identify -regard-warnings "$picture" >/dev/null 2>&1 || fail "the picture saved under the next number is not whole"
  [ "$(cat "$taken")" = 'another program wrote this' ] || fail "the other program's file was changed"
  [ "$(count_files 'IMG_*')" -eq 2 ] || fail "files other than the two: $(ls -A "$home/pictures")"
  # Two boxes over the main window, titled as it, in either order: the message saying where the
  # picture went, and the save notice that follows every scan (alone when no name was taken).
  # Each is answered with Return, its OK being the default.
  local line id shown=0
  for _ in 1 2; do
    line=$(find_box Scanner 60) || fail "only $shown box came after the scan: the message or the save notice is missing"
    read -r id _ <<<"$line"
    shown=$((shown + 1))
    screenshot "box-$shown"
    opened Scanner box
    key Return
    wait_until 10 window_gone "$id" || fail "box $shown stayed after Return"
  done
  box_gone Scanner 10 || fail "a third box came"
  [ -z "$(find "$home/pictures" -name '.*' -type f)" ] || fail "a partial file was left: $(ls -A "$home/pictures")"
  close_now
}

case "$JOURNEY" in
  fresh_account) journey_fresh_account ;;
  full_folder) journey_full_folder ;;
  name_taken) journey_name_taken ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
