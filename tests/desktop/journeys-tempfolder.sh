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

# After a scan whose temporary folder DIR filled while the scan wrote there: the picture is saved
# from the fallback, no box comes while the rows do, then the save notice and one message that the
# folder is not used, each once; nothing but the filler (and the run's folder, until the end) stays
# in DIR. Ends the run.
goes_on_in_the_fallback() {
  local dir=$1
  # The slowed scanner's page takes about two minutes whatever the load (its delay is per line).
  local waited=0
  while [ "$(count_files 'IMG_*')" -eq 0 ]; do
    # A box seen just after the look at the folder may be the notice of a picture saved in between:
    # the folder is looked at once more (the boxes after the scan are counted below).
    if find_box Scanner 0 >/dev/null; then
      [ "$(count_files 'IMG_*')" -eq 0 ] || break
      screenshot box-while-scanning
      fail "a box came while the rows came"
    fi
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
    for _ in $(seq "$(scaled 50)"); do
      windows | grep -q "^${box%% *} " || { gone=1; break; }
      sleep 0.2
    done
    [ "$gone" -eq 1 ] || fail "the box stayed after Return"
  done
  [ "$boxes" -eq 2 ] || fail "$boxes boxes after the scan, not the notice and the message"
  find_box Scanner 3 >/dev/null && fail "a box more after the scan"
  [ "$(count_files 'IMG_*')" -eq 1 ] || fail "$(count_files 'IMG_*') pictures saved, not 1"
  [ -n "$(find "$home/config/trivolan/temp" -maxdepth 1 -name 'trivolan-run-*')" ] || fail "the save did not go on in the fallback"
  [ "$(ls -A "$dir" | grep -v '^trivolan-run-' | tr '\n' ' ')" = "filler " ] ||
    fail "left in the full folder: $(ls -A "$dir")"
  close_now
}

# The scan's temporary folder fills while the scanner writes its page there (the room was checked
# at the scan's start): what the page's file holds is read back and the page goes on in the
# fallback, the picture saved and the folder's loss said once after the scan.
journey_scan_temp_fills() {
  small_disk "$home/scan-temp" size=96m
  temp_folder_preference "$home/scan-temp"
  # The slow scanner, writing each page to a file in the temporary folder: its page takes about two
  # minutes, so the disk fills while the page is being written however busy the machine.
  sed -e 's|<string>Line</string>|<string>File</string>|' "$here/slow-scanner.plist" >"$home/file-scanner.plist"
  grep -q '<string>File</string>' "$home/file-scanner.plist" || fail "the slow scanner was not made to hand its page over in a file"
  start_display wm
  TRIVOLAN_DEVICE_FILE="$home/file-scanner.plist" start_app
  # Preferences without "PreviewWhenStart": the start previews, and the scan waits for it.
  start_preview_ended
  click_in "$(main_window)" "${SCAN[@]}"
  # Once the page's file is being written, the disk fills.
  wait_until 60 sh -c "find '$home/scan-temp' -name '*.part' | grep -q ." || fail "no page file in the temporary folder"
  fill "$home/scan-temp"
  goes_on_in_the_fallback "$home/scan-temp"
}

# The run's temporary folder (the preferences'), where the save pipeline works too, fills while the
# save writes the scanned image there: the image is written again in the fallback and saved, no box
# comes while the rows do, and after the scan come the save notice and one message that the folder
# is not used, each once.
journey_working_folder_full() {
  small_disk "$home/scan-temp" size=96m
  scan_slowly_into_temp_folder "$home/scan-temp"
  fill "$home/scan-temp"
  goes_on_in_the_fallback "$home/scan-temp"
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
