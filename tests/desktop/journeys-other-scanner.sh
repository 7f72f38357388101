#!/usr/bin/env bash
# Desktop journey: the settings folder is every scanner's. It holds what the TS-500 left (its
# multi-scan tab open, both tabs on its feeder); the user opens the TS-800, which has neither,
# from Select a Scanner (a row is chosen when the list opens). The main window opens whole, on
# the basic tab and the platen; Preview shows the platen and Scan saves a file.
# Usage: journeys-other-scanner.sh NAME [WM]   (NAME: other_scanner)
JOURNEY=$1
JOURNEY_WM=${2:-openbox}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journey-lib.sh
. "$here/journey-lib.sh"

# From the client area's top-left, as in journeys.sh: the device-select dialog's rows and OK (the
# basic tab's controls and the save notice's OK are journey-lib.sh's).
FIRST_SCANNER_ROW=(300 25)
SECOND_SCANNER_ROW=(87 42)
SELECT_OK_FROM_BOTTOM=(393 59)

# blue WINDOW-LINE X Y: the point is drawn in the selection's blue.
blue() {
  local x y r g b
  read -r _ x y _ _ <<<"$1"
  read -r r g b <<<"$(pixel $((x + $2)) $((y + $3)))"
  [ "$b" -gt $((r + 15)) ]
}

journey_other_scanner() {
  start_display wm
  mkdir -p "$home/config/trivolan"
  cat >"$home/config/trivolan/InitSetting.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Mode</key><integer>2</integer>
	<key>BeforeMode</key><integer>0</integer>
	<key>StandardMode</key>
	<dict><key>ImageSource</key><integer>6</integer><key>ADF</key><true/></dict>
	<key>ExtendMode</key>
	<dict><key>ImageSource</key><integer>5</integer><key>ADF</key><true/></dict>
</dict>
</plist>
EOF
  # The shipped pair, named: the list is offered at once.
  one_scanner_resources
  local shipped
  shipped=$(dirname "$(readlink "$home/resources/models")")
  TRIVOLAN_DEVICE_FILE="$shipped/devices/VirtualDevices.plist" start_app
  local d
  d=$(find_window "Select a Scanner" 40) || fail "no device-select dialog"
  wait_until 10 blue "$d" "${FIRST_SCANNER_ROW[@]}" || fail "no row was chosen when the list opened"
  screenshot list-opened
  click_in "$d" "${SECOND_SCANNER_ROW[@]}"
  wait_until 10 blue "$d" 300 "${SECOND_SCANNER_ROW[1]}" || fail "the click did not choose the TS-800"
  click_bottom "$d" "${SELECT_OK_FROM_BOTTOM[@]}"
  # Whole: at least 1000 points wide (the multi-scan layout would show 350), on the basic tab.
  local w
  w=$(main_window)
  screenshot main-window
  wait_until 10 blue "$w" "${BASIC_TAB[@]}" || fail "the basic tab is not the one shown"
  local before
  before=$(preview_picture "$w")
  click_in "$w" "${PREVIEW[@]}"
  wait_preview "$w" "$before" || fail "the preview did not end: $preview_unended"
  screenshot preview
  click_in "$w" "${SCAN[@]}"
  wait_files 1 'IMG_*' 60
  local notice
  notice=$(find_box Scanner 30) || fail "no save notice after the scan"
  click_bottom "$notice" "${NOTICE_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "the save notice stayed after OK"
  click_bottom "$(main_window)" "${CLOSE_FROM_BOTTOM[@]}"
  wait_app_end 20
  grep -A1 '<key>Mode</key>' "$home/config/trivolan/InitSetting.xml" | grep -q '<integer>0</integer>' ||
    fail "the close did not keep the basic tab"
}

case "$JOURNEY" in
  other_scanner) journey_other_scanner ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
