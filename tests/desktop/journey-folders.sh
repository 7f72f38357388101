#!/usr/bin/env bash
# Part of the journeys' library (journey-lib.sh sources it): a folder on a small disk of its own,
# the preferences naming a temporary folder, and a scan into it.

# small_disk FOLDER OPTIONS: a tmpfs mounted on FOLDER with those mount options (its size, ro),
# or the journey is skipped where nothing can be mounted.
small_disk() {
  mkdir -p "$1"
  mount -t tmpfs -o "$2" tmpfs "$1" 2>/dev/null ||
    { echo "journey $JOURNEY skipped: no small file system can be mounted here"; exit 0; }
  mounted+=("$1")
}

# fill FOLDER: a file that takes every free block of FOLDER's disk.
fill() { dd if=/dev/zero of="$1/filler" bs=64k 2>/dev/null || true; }

# The preferences naming FOLDER as the temporary folder, written before the program's first start;
# with "no-start-preview" the start previews nothing ("PreviewWhenStart" 1).
temp_folder_preference() {
  local start=""
  [ "${2:-}" != no-start-preview ] || start=$'\t<key>PreviewWhenStart</key>\n\t<integer>1</integer>'
  mkdir -p "$home/config/trivolan"
  cat >"$home/config/trivolan/Preference.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist>
<plist version="1.0">
<dict>
$start
	<key>TempFilePath</key>
	<string>$1</string>
</dict>
</plist>
EOF
}

# The slow scanner started with the preferences' temporary folder FOLDER (made by the caller), its
# start's preview over, and Scan clicked: returns once the save writes its working file there, the
# rows still coming for a while.
scan_slowly_into_temp_folder() {
  temp_folder_preference "$1"
  start_display wm
  # The slow scanner hands its rows over as they come (no page file of its own), so that the
  # save's working file is still being written for a while, however busy the machine.
  TRIVOLAN_DEVICE_FILE="$here/slow-scanner.plist" start_app
  # Preferences without "PreviewWhenStart": the start previews, and the scan waits for it.
  start_preview_ended
  click_in "$(main_window)" "${SCAN[@]}"
  wait_until 120 sh -c "find '$1' -path '*/trivolan-run-*' -type f ! -name .owner -size +0 | grep -q ." ||
    fail "no working file of the save in the temporary folder"
}

# start_ready_on_a_small_chosen_folder: the preferences name a folder on a 1 MiB disk of its
# own, "$home/chosen", the start previews nothing, and the program is started under the window
# manager and waits, ready for a preview.
start_ready_on_a_small_chosen_folder() {
  small_disk "$home/chosen" size=1m
  temp_folder_preference "$home/chosen" no-start-preview
  start_display wm
  start_app
  wait_until 60 blue_button "$(main_window)" "${PREVIEW[@]}" || fail "the window was not ready for a preview"
}
