#!/usr/bin/env bash
# Desktop journeys of one program per settings folder, seen as a person sees them: a start the
# folder refuses says so in a window; a start after a kill opens the main window; a program under
# a flood of hostile connections still scans, closes and writes its settings; settings deep in a
# long home folder still hand over.
# Usage: journeys-single.sh NAME [WM]   (WM openbox when not given)
JOURNEY=$1 JOURNEY_WM=${2:-openbox}
# shellcheck source=journey-lib.sh
. "$(dirname "$0")/journey-lib.sh"

lock="$home/config/trivolan/.trivolan.lock"

# (a) Another process holds the folder's lock and never answers: after its wait the start shows a
# window naming the folder; Return on it ends the start, failed. Then a lock on another machine
# (a file of garbage), a pipe and a link in the lock's place: each start opens the main window.
journey_refused() {
  start_display wm
  mkdir -p "$home/config/trivolan"
  # The holder: a process with the lock that answers nothing (its own output away from the test's).
  (exec 9>"$lock" && flock 9 && exec sleep 120) </dev/null >/dev/null 2>&1 &
  local holder=$! refusal status
  for _ in $(seq "$(scaled 50)"); do flock -n "$lock" true 2>/dev/null || break; sleep 0.1; done
  start_app
  refusal=$(find_window Trivolan 40) || fail "no window said the start was refused"
  screenshot refused
  "$JOURNEY_LOOK" windows "$app_pid" >&2 || true
  grep -q "$home/config/trivolan" "$app_log" || fail "standard error did not name the folder"
  key Return
  for _ in $(seq "$(scaled 100)"); do app_running || break; sleep 0.1; done
  app_running && fail "the refused start did not end on Return"
  wait "$app_pid" && status=0 || status=$?
  app_pid=""
  [ "$status" -eq 3 ] || fail "the refused start ended with $status, not 3"
  kill "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
  local thing
  for thing in garbage pipe link; do
    rm -rf "$lock"
    case "$thing" in
      garbage) printf '4242\nanother-host\n\x7f\x7f' >"$lock" ;;
      pipe) mkfifo "$lock" ;;
      link) echo "Dear Sir" >"$home/letter.txt"; ln -s "$home/letter.txt" "$lock" ;;
    esac
    start_app
    main_window >/dev/null
    screenshot "started-over-$thing"
    close_main
  done
  [ "$(cat "$home/letter.txt")" = "Dear Sir" ] || fail "the file a link pointed to was changed"
}

# (b) Killed at points of its start: the next start opens the main window.
journey_killed_start() {
  start_display wm
  local delay
  for delay in 0 0.2 0.5 1 2; do
    start_app
    sleep "$delay"
    kill -9 "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  done
  start_app
  main_window >/dev/null
  screenshot after-kills
  close_main
}

# (c) An endless message and 2,000 connections from the user's own processes: the program's
# memory and descriptors stay small, and it scans, closes and writes its settings.
journey_flood() {
  start_display wm
  start_app
  main_window >/dev/null
  local socket
  socket=$(find "$home/config/trivolan/.trivolan-socket" "$home/tmp" -maxdepth 1 -type s 2>/dev/null | head -1)
  [ -n "$socket" ] || fail "the program listens nowhere"
  /usr/bin/python3 - "$socket" "$app_pid" >"$home/flood.log" 2>&1 <<'EOF' || fail "the flood failed: $(cat "$home/flood.log")"
import os, socket, sys, time
path, pid = sys.argv[1], sys.argv[2]
peak = {"kb": 0, "fds": 0}
def look():
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                peak["kb"] = max(peak["kb"], int(line.split()[1]))
    peak["fds"] = max(peak["fds"], len(os.listdir(f"/proc/{pid}/fd")))
endless = socket.socket(socket.AF_UNIX)
endless.connect(path)
endless.settimeout(3)
sent = 0
try:
    for i in range(256):
        sent += endless.send(b"x" * (1 << 20))
        if i % 16 == 0: look()
except OSError:
    pass
endless.close()
made = 0
while made < 2000:
    held = []
    for i in range(500):
        s = socket.socket(socket.AF_UNIX)
        try:
            s.connect(path)
            s.send(b"fr")
        except OSError:
            pass
        held.append(s)
        made += 1
        if i % 100 == 0: look()
    time.sleep(0.2)
    look()
    for s in held: s.close()
time.sleep(0.5)
look()
print(f"{sent} {peak['kb']} {peak['fds']}")
EOF
  local sent kb fds
  read -r sent kb fds <"$home/flood.log"
  echo "flood: $sent bytes taken of an endless message; peak $kb kB resident, $fds descriptors" >&2
  [ "$kb" -lt $((100 * 1024)) ] || fail "the program grew to $kb kB"
  [ "$fds" -lt 64 ] || fail "the program held $fds descriptors"
  local w; w=$(main_window)
  click_in "$w" "${SCAN[@]}"
  wait_files 1 'IMG_*' 60
  local notice
  notice=$(find_box Scanner 30) || fail "no save notice after the scan"
  screenshot scanned
  key Return
  box_gone Scanner 10 || fail "the save notice stayed after Return"
  close_main
}

# (d) Settings deep in a long home folder, their path longer than a socket's address can spell:
# the journey second_start, run in such a home, sees the second start hand over and the main
# window come to the front.
journey_deep_folder() {
  local deep=$home
  while [ ${#deep} -le 200 ]; do deep="$deep/a-folder-deep-in-a-long-home-folder"; done
  mkdir -p "$deep"
  TMPDIR=$deep bash "$(dirname "$0")/journeys.sh" second_start "$JOURNEY_WM" ||
    fail "the second start did not hand over with the settings in $deep"
}

# close_main: Close, the program's end, and its settings written whole (to their last line), with
# nothing of its own left in the temporary folders nor of its lock in the settings folder.
close_main() {
  click_bottom "$(main_window)" "${CLOSE_FROM_BOTTOM[@]}"
  wait_app_end 20
  local f left
  for f in InitSetting.xml Preference.xml; do
    grep -q '</plist>' "$home/config/trivolan/$f" 2>/dev/null || fail "$f was not written whole at the close"
  done
  left=$(find "$home/tmp" "$home/config/trivolan/temp" -mindepth 1 -name '*trivolan*' ! -path '*/trivolan-kept-*' 2>/dev/null
    find "$home/config/trivolan" -maxdepth 1 -name '.trivolan*')
  [ -z "$left" ] || fail "left behind at the end: $left"
}

case "$JOURNEY" in
  refused) journey_refused ;;
  killed_start) journey_killed_start ;;
  flood) journey_flood ;;
  deep_folder) journey_deep_folder ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
