#!/usr/bin/env bash
# Desktop journeys of the run's temporary folder: it fills while the scan writes its page there,
# while the save pipeline writes the image there (which goes on in the fallback), or before its
# first use.
# Usage: journeys-tempfolder.sh NAME [WM]   (NAME as listed at the end; WM openbox when not given)
# Environment: TRIVOLAN_BIN (the program), JOURNEY_OUT (screenshots), TRIVOLAN_RESOURCE_DIR (optional).
JOURNEY=$1
JOURNEY_WM=${2:-openbox}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journey-lib.sh
. "$here/journey-lib.sh"


# message_then_next_scan_saves SHOT FOLDER [ROOM-COMMAND]: after the message, Return closes it,
# the program and its main window stay, and once the disk has room (the filler gone, or the
# command run) the next scan saves.
# The message is told from the save notice (both boxes over the main window, titled as it) by
# what came before it: no file was saved.
message_then_next_scan_saves() {
  local shot=$1 full=$2 room=${3:-}
  find_box Scanner 60 >/dev/null || fail "no message after the disk filled"
  screenshot "$shot"
  [ "$(count_files 'IMG_*')" -eq 0 ] ||
    fail "the scan was saved before the disk filled: the box shown is the save notice, not the message"
  key Return
  box_gone Scanner 10 || fail "the message stayed after Return"
  app_running || fail "the program ended after the message"
  [ "$(count_files 'IMG_*')" -eq 0 ] || fail "a file was saved from the stopped scan"
  rm -f "$full/filler"
  [ -z "$room" ] || $room || fail "no room could be made"
  main_window >/dev/null
  screenshot after-the-message
  click_in "$(main_window)" "${SCAN[@]}"
  # The slowed scanner's page takes about two minutes whatever the load (its delay is per line).
  wait_files 1 'IMG_*' 300
  answer_notice
  close_now
}

# The scan's temporary folder fills while the scanner writes its page there (the room was checked
# at the scan's start): the message names the folder and the reason, nothing of the page is left.
journey_scan_temp_fills() {
  small_disk "$home/scan-temp" size=96m
  temp_folder_preference "$home/scan-temp"
  # The slow scanner, writing each page to a file in the temporary folder, slower still, so that
  # the disk fills while the page is being written however busy the machine (the message ends
  # the scan, so the journey waits no longer for it).
  sed -e 's|<string>Line</string>|<string>File</string>|' -e 's|<real>0.006</real>|<real>0.03</real>|' \
    "$here/slow-scanner.plist" >"$home/file-scanner.plist"
  grep -q '<real>0.03</real>' "$home/file-scanner.plist" || fail "the slow scanner's line delay was not found to slow it"
  start_display wm
  TRIVOLAN_DEVICE_FILE="$home/file-scanner.plist" start_app
  # Preferences without "PreviewWhenStart": the start previews, and the scan waits for it.
  start_preview_ended
  click_in "$(main_window)" "${SCAN[@]}"
  # Once the page's file is being written, the disk fills.
  wait_until 60 sh -c "find '$home/scan-temp' -name '*.part' | grep -q ." || fail "no page file in the temporary folder"
  fill "$home/scan-temp"
  message_then_next_scan_saves scan-temp-message "$home/scan-temp"
  [ -z "$(find "$home/scan-temp" -type f ! -name .owner)" ] || fail "files left in the temporary folder: $(find "$home/scan-temp" -type f)"
}

# The run's temporary folder (the preferences'), where the save pipeline works too, fills while the
# save writes the scanned image there: the image is written again in the fallback and saved, no box
# comes while the rows do, and after the scan come the save notice and one message that the folder
# is not used, each once.
journey_working_folder_full() {
  small_disk "$home/scan-temp" size=96m
  scan_slowly_into_temp_folder "$home/scan-temp"
  fill "$home/scan-temp"
  # The slowed scanner's page takes about two minutes whatever the load (its delay is per line).
  local waited=0
  while [ "$(count_files 'IMG_*')" -eq 0 ]; do
    find_box Scanner 0 >/dev/null && { screenshot box-while-scanning; fail "a box came while the rows came"; }
    waited=$((waited + 1))
    [ "$waited" -lt 1500 ] || fail "the picture was not saved"
    sleep 0.2
  done
  local boxes=0 box
  for _ in 1 2; do
    box=$(find_box Scanner 60) || break
    boxes=$((boxes + 1))
    screenshot "after-the-scan-$boxes"
    key Return
    # The next box may come at once, under the same title: this one is gone.
    local gone=0
    for _ in $(seq 50); do
      windows | grep -q "^${box%% *} " || { gone=1; break; }
      sleep 0.2
    done
    [ "$gone" -eq 1 ] || fail "the box stayed after Return"
  done
  [ "$boxes" -eq 2 ] || fail "$boxes boxes after the scan, not the notice and the message"
  find_box Scanner 3 >/dev/null && fail "a box more after the scan"
  [ "$(count_files 'IMG_*')" -eq 1 ] || fail "$(count_files 'IMG_*') pictures saved, not 1"
  [ -n "$(find "$home/config/trivolan/temp" -maxdepth 1 -name 'trivolan-run-*')" ] || fail "the save did not go on in the fallback"
  [ "$(ls -A "$home/scan-temp" | grep -v '^trivolan-run-' | tr '\n' ' ')" = "filler " ] ||
    fail "left in the full folder: $(ls -A "$home/scan-temp")"
  close_now
}

# The preferences' folder takes files at the start, and its disk fills before the first preview:
# the preview is made all the same (in the fallback), and once it is over a message says that the
# folder is not used, why, and where the files go instead, once: the scans that follow are saved
# with no second word, even after the fallback was removed whole between them.
journey_chosen_fills_before_preview() {
  start_ready_on_a_small_chosen_folder
  find_box Scanner 0 >/dev/null && fail "a message at the start, while the folder takes files"
  fill "$home/chosen"
  preview_now
  find_box Scanner 20 >/dev/null || fail "no message once the preview was over"
  screenshot temp-not-used
  key Return
  box_gone Scanner 10 || fail "the message stayed after Return"
  [ "$(ls -A "$home/chosen")" = filler ] || fail "made in the full folder: $(ls -A "$home/chosen")"
  click_in "$(main_window)" "${SCAN[@]}"
  wait_files 1 'IMG_*' 120
  answer_notice first-scan-saved
  local fallback="$home/config/trivolan/temp"
  [ -n "$(find "$fallback" -maxdepth 1 -name 'trivolan-run-*')" ] || fail "the run did not work in the fallback $fallback"
  rm -rf "$fallback"
  click_in "$(main_window)" "${SCAN[@]}"
  wait_files 2 'IMG_*' 120
  answer_notice second-scan-saved
  find_box Scanner 3 >/dev/null && fail "a second message after the scans"
  [ -n "$(find "$fallback" -maxdepth 1 -name 'trivolan-run-*')" ] || fail "the second scan did not work in the fallback made anew"
  close_now
}

case "$JOURNEY" in
  scan_temp_fills) journey_scan_temp_fills ;;
  working_folder_full) journey_working_folder_full ;;
  chosen_fills_before_preview) journey_chosen_fills_before_preview ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
