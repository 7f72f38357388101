#!/usr/bin/env bash
# Desktop journeys of the boxes the keyboard answers: a message box at the start and the boxes of a
# request run take the keyboard when they are shown (or once the user comes to their window), and
# answer Return with their default button and Escape with their cancel (a notice: its only OK).
# Usage: journeys-boxes.sh NAME [WM]   (NAME as listed at the end; WM openbox when not given)
# Environment: TRIVOLAN_BIN (the program), JOURNEY_OUT (screenshots), TRIVOLAN_RESOURCE_DIR (optional).
JOURNEY=$1
JOURNEY_WM=${2:-openbox}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journey-lib.sh
. "$here/journey-lib.sh"

# The lines of our message boxes shown: every window of the program but its main window, its
# progress window and its wait notices (titled with the program's name; no_notice_beside checks
# that none of them is left up beside a box).
message_boxes() {
  local main
  main=$(find_main 0 | cut -d' ' -f1) || true
  windows | awk -v main="$main" '$1 != main && $6 != "Pictavo" && $6 != "Trivolan"'
}

# box_line SECONDS: "id x y w h" of the message box shown first, once there is one and it holds
# still (the same place a moment later: the program may still be sizing or placing it).
box_line() {
  local line="" last=""
  for _ in $(seq $(($1 * 10))); do
    line=$(message_boxes | awk '{ print $1, $2, $3, $4, $5; exit }')
    [ -n "$line" ] && [ "$line" = "$last" ] && { echo "$line"; return 0; }
    last=$line
    sleep 0.1
  done
  return 1
}

# The X window that has the keyboard (xdotool's answer), as a decimal id.
focused_window() { xdotool getwindowfocus 2>/dev/null || true; }

# no_notice_beside NAME: while the box is up, no wait notice of the program (titled with its name)
# is shown, not even one wholly hidden beneath the box: the wait it stood for has ended. A notice
# withdrawn late comes back mapped some moments after the box, so the box is watched a while.
no_notice_beside() {
  local notice
  for _ in $(seq "$(scaled 15)"); do
    notice=$(windows | awk '$6 == "Trivolan"')
    [ -z "$notice" ] || { screenshot "$1-notice"; fail "$1: a wait notice is still shown beside the box: $notice"; }
    sleep 0.1
  done
}

# answer_box NAME KEY: the box shown has the keyboard (given by the window manager when it was
# shown, or by the user's click on its title bar where it came while another window had it), and
# KEY answers it: the box goes.
answer_box() {
  local name=$1 keyname=$2 line id
  line=$(box_line 120) || fail "$name: no message box"
  id=${line%% *}
  screenshot "$name-box"
  no_notice_beside "$name"
  if [ "$(focused_window)" != "$((id))" ]; then
    # Another program's window (here: none) kept the keyboard: the user comes to the box.
    click_title "$line"
    wait_until 20 bash -c '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]' _ "$((id))" ||
      fail "$name: the box did not take the keyboard when the user came to it"
  fi
  key "$keyname"
  for _ in $(seq "$(scaled 100)"); do [ -z "$(message_boxes)" ] && return 0; sleep 0.1; done
  screenshot "$name-after-$keyname"
  fail "$name: $keyname left the box open"
}

# A request file of a scan (TS-800's platen unless SOURCE says otherwise) saved as NAME.
write_request() {
  local file=$1 source=$2 name=$3
  cat >"$file" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>UILessMode</key><integer>1</integer>
  <key>SaveInfo</key><dict><key>SaveFileName</key><string>$name</string>
    <key>SaveFilePath</key><string>$home/pictures</string><key>SaveFileFormat</key><integer>0</integer></dict>
  <key>ScanDic</key><dict><key>ScanSetting</key><dict><key>ColorMode</key><integer>2</integer></dict>
    <key>InputSource</key><integer>$source</integer>
    <key>CropItem</key><array><dict><key>Resolution</key><integer>75</integer></dict></array></dict>
</dict></plist>
EOF
}

# A request run's box, answered by each key: the run ends, nothing saved.
# CASE: no_scanner (a device file that is a folder).
journey_request_box() {
  local case=$1 keyname request="$home/request.plist"
  start_display wm
  for keyname in Return Escape; do
    write_request "$request" 0 IMG
    if [ "$case" = no_scanner ]; then
      TRIVOLAN_DEVICE_FILE="$home" start_app --request "$request"
    else
      start_app --request "$request"
    fi
    answer_box "$case-$keyname" "$keyname"
    wait_app_end 60
  done
  [ -z "$(find "$home/pictures" -maxdepth 1 -type f)" ] || fail "a refused request saved a file"
}

# The message at the start (the defaults file with a folder in its place), answered by each key:
# the main window comes and the program goes on.
journey_start_box() {
  local keyname
  mkdir -p "$home/config/trivolan/trivolan.plist/inside"
  start_display wm
  for keyname in Return Escape; do
    start_app
    answer_box "start-$keyname" "$keyname"
    main_window >/dev/null
    app_running || fail "the program ended after the message at the start"
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
  done
}

case "$JOURNEY" in
  box_keys_no_scanner) journey_request_box no_scanner ;;
  box_keys_start) journey_start_box ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
