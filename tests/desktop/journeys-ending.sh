#!/usr/bin/env bash
# Desktop journeys of the program's end when it is not the Close button that ends it: a signal
# (a shutdown's SIGTERM, a closed terminal's SIGHUP, Ctrl+C's SIGINT) after a preview ends it as
# its Close does; a start after a kill in the middle of a scan sweeps what the killed run left in
# the settings folder; a lost display, at any moment, ends it with its own status and leaves no
# working folder behind.
# Usage: journeys-ending.sh NAME [WM]   (WM openbox when not given)
JOURNEY=$1 JOURNEY_WM=${2:-openbox}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journey-lib.sh
. "$here/journey-lib.sh"

settings="$home/config/trivolan"
eval "$(grep -E '^PREFS_FROM_BOTTOM=' "$here/journeys.sh")"

# A click on Preview, and the preview waited for.
# What a run leaves that is no longer anyone's once it has ended: its mark, its lock files, its
# working folders (in the system's temporary folder and the settings folder's). The folder that
# keeps the preview between sessions stays, as the preview it holds does.
left_behind() {
  find "$home/tmp" "$settings/temp" -mindepth 1 -name '*trivolan*' ! -path '*/trivolan-kept-*' 2>/dev/null || true
  find "$settings" -maxdepth 1 \( -name '.trivolan*' -o -name 'InUse-*' \) 2>/dev/null || true
}

# (a) SIGTERM, SIGHUP and SIGINT, each after a preview: the program ends with status 0, its
# settings written as by Close (the preview recorded), nothing of the run left.
journey_signals() {
  start_display wm
  local sig status left
  for sig in TERM HUP INT; do
    rm -f "$settings/InitSetting.xml"
    start_app
    main_window >/dev/null
    preview_now
    screenshot "before-sig$sig"
    kill "-$sig" "$app_pid"
    for _ in $(seq "$(scaled 200)"); do app_running || break; sleep 0.1; done
    app_running && fail "SIG$sig did not end the program"
    wait "$app_pid" && status=0 || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "SIG$sig ended the program with status $status, not 0"
    grep -A1 '<key>HasPreview</key>' "$settings/InitSetting.xml" | grep -q '<true/>' ||
      fail "after SIG$sig the settings do not record the preview"
    grep -q '</plist>' "$settings/Preference.xml" || fail "after SIG$sig Preference.xml was not written whole"
    left=$(left_behind)
    [ -z "$left" ] || fail "left behind after SIG$sig: $left"
  done
}

# (b) Killed (SIGKILL) in the middle of a scan: the next start, before anything else, has swept
# the killed run's working folder and making lock from the settings folder.
journey_killed_scan() {
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/slow-scanner.plist" start_app
  main_window >/dev/null
  preview_now
  click_in "$(main_window)" "${SCAN[@]}"
  wait_until 60 sh -c "find '$settings/temp' -maxdepth 1 -name 'trivolan-run-*' | grep -q ." ||
    fail "no working folder in the settings folder's temp/"
  find_window Pictavo 30 >/dev/null || fail "no scan progress"
  kill -9 "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  local killed
  killed=$(find "$settings/temp" -mindepth 1 -maxdepth 1)
  [ -n "$killed" ] || fail "the killed run left nothing to sweep"
  start_app
  main_window >/dev/null
  screenshot after-the-start
  local still
  still=$(find "$settings/temp" -mindepth 1 -maxdepth 1 2>/dev/null || true)
  [ -z "$still" ] || fail "after the start the killed run's files are still there: $still"
  click_bottom "$(main_window)" "${CLOSE_FROM_BOTTOM[@]}"
  wait_app_end 20
  still=$(left_behind)
  [ -z "$still" ] || fail "left behind after the close: $still"
}

# (c) The display goes away under the program after a preview: it ends, with no working folder
# left behind, and the next start on a new display opens the main window and closes cleanly.
journey_lost_display() {
  start_display wm
  start_app
  main_window >/dev/null
  preview_now
  kill "$wm_pid" 2>/dev/null || true
  kill -9 "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid="" wm_pid=""
  for _ in $(seq "$(scaled 200)"); do app_running || break; sleep 0.1; done
  app_running && fail "the program went on without its display"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
  local left
  left=$(find "$home/tmp" "$settings/temp" -mindepth 1 -maxdepth 1 -name 'trivolan-run-*' 2>/dev/null || true)
  [ -z "$left" ] || fail "working folders left after the display went: $left"
  start_display wm
  start_app
  main_window >/dev/null
  screenshot next-start
  click_bottom "$(main_window)" "${CLOSE_FROM_BOTTOM[@]}"
  wait_app_end 20
  left=$(left_behind)
  [ -z "$left" ] || fail "left behind after the next close: $left"
}

# What a run leaves that only its own end removes: its working folders (in the system's temporary
# folder and the settings folder's), the settings folder's lock, socket and making lock, a picture's
# temporary sibling. The mark of a run in use stays: it tells the next start that this run never
# closed, so the preview it kept is not taken for that of a close.
working_left() {
  find "$home/tmp" "$settings/temp" -mindepth 1 -name '*trivolan*' ! -path '*/trivolan-kept-*' 2>/dev/null || true
  find "$settings" -maxdepth 1 -name '.trivolan*' 2>/dev/null || true
  find "$home/pictures" -mindepth 1 -name '.*' 2>/dev/null || true
}

# lost_at MOMENT: the display goes away (its server killed) with the program idle, a dialog open,
# a preview or a scan under way, or a picture being saved: the program ends by itself, every time
# with status 1, never by a signal (an abort), leaving no working folder, lock or half picture.
lost_at() {
  local moment=$1 w status left
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/slow-scanner.plist" start_app
  w=$(main_window)
  case "$moment" in
    idle) ;;
    dialog)
      click_bottom "$w" "${PREFS_FROM_BOTTOM[@]}"
      find_window Preferences 20 >/dev/null || fail "no preferences dialog" ;;
    preview)
      # The simulated preview is over within a second or so, too soon to be seen: the display
      # goes a moment after the click.
      click_in "$w" "${PREVIEW[@]}"
      sleep 0.3 ;;
    scan | save)
      preview_now
      click_in "$(main_window)" "${SCAN[@]}"
      find_window "$PROGRESS_TITLE" 30 >/dev/null || fail "no progress window for the scan"
      if [ "$moment" = scan ]; then
        sleep 1.5
      else
        wait_until 120 sh -c "find '$home/pictures' -mindepth 1 | grep -q ." || fail "no picture was being saved"
      fi ;;
  esac
  screenshot "before-losing-the-display-$moment"
  kill "$wm_pid" 2>/dev/null || true
  kill -9 "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid="" wm_pid=""
  end_look
  for _ in $(seq "$(scaled 300)"); do app_running || break; sleep 0.1; done
  app_running && fail "$moment: the program went on without its display"
  wait "$app_pid" && status=0 || status=$?
  app_pid=""
  [ "$status" -eq 1 ] ||
    fail "$moment: the program ended with status $status, not 1 (its log: $(tail -n 3 "$app_log" | tr '\n' ' '))"
  left=$(working_left)
  [ -z "$left" ] || fail "$moment: left behind after the display went: $left"
  find "$home/pictures" -mindepth 1 -delete
}

# (d) The display lost at each moment of a session, the scan's three times (its end raced the
# scan's threads): all of them (lost_display_moments, by hand), or in ctest the moments with no
# work under way (_idle), two scans (_scan) and a scan and a save (_save), each a journey of its
# own, as on a loaded machine a moment takes up to two minutes. JOURNEY_LOST_ROUNDS: how many
# times the whole round goes (1); JOURNEY_LOST_MOMENTS: the moments of a round, to replay some.
journey_lost_display_moments() {
  local round moment
  for ((round = 1; round <= ${JOURNEY_LOST_ROUNDS:-1}; round++)); do
    for moment in ${JOURNEY_LOST_MOMENTS:-$1}; do lost_at "$moment"; done
  done
}

# The advanced tab's Resolution field, from the main window's client area's top-left.
ADV_RESOLUTION_FIELD=(1379 228)

# (e) SIGTERM and SIGHUP with a number half typed: 175 typed into the advanced tab's Resolution,
# no Tab, then the signal. The settings keep 175 as Close keeps it, and the next start shows it.
journey_signals_typed() {
  start_display wm
  local sig w q status
  for sig in TERM HUP; do
    rm -f "$settings/InitSetting.xml"
    start_app
    w=$(main_window)
    click_in "$w" "${ADVANCED_TAB[@]}"
    q=$(find_box Scanner 10) || fail "no question on the change of mode"
    click_bottom "$q" "${QUESTION_OK_FROM_BOTTOM[@]}"
    box_gone Scanner 10 || fail "the question stayed after OK"
    w=$(main_window)
    click_in "$w" "${ADV_RESOLUTION_FIELD[@]}"
    key ctrl+a
    xdotool type --delay 80 175
    screenshot "typed-175-before-sig$sig"
    kill "-$sig" "$app_pid"
    for _ in $(seq "$(scaled 200)"); do app_running || break; sleep 0.1; done
    app_running && fail "SIG$sig did not end the program"
    wait "$app_pid" && status=0 || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "SIG$sig ended the program with status $status, not 0"
    grep -A1 '<key>Resolution</key>' "$settings/InitSetting.xml" | grep -q '<integer>175</integer>' ||
      fail "after SIG$sig the settings do not hold the 175 typed"
    start_app
    w=$(main_window)
    screenshot "next-start-after-sig$sig"
    click_bottom "$w" "${CLOSE_FROM_BOTTOM[@]}"
    wait_app_end 20
    grep -A1 '<key>Resolution</key>' "$settings/InitSetting.xml" | grep -q '<integer>175</integer>' ||
      fail "after SIG$sig the next start did not keep the 175 typed"
  done
}

# thread_stacks PID: every thread's stack of the running program, on the journey's output, for a
# run that outlived its bound (where gdb is installed).
thread_stacks() {
  command -v gdb >/dev/null || { echo "journey: no gdb here to show the program's threads" >&2; return 0; }
  echo "journey: the program's threads (process $1):" >&2
  timeout -k 5 60 gdb -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' -p "$1" </dev/null 2>&1 |
    grep -v '^\[New LWP\|^\[Thread debugging\|^Using host libthread' >&2 || true
}

# (f) The window manager's close sent the moment the main window is first listed, start after
# start: the run ends as Close ends it, status 0, its settings written. The first start is a
# fresh account's; the later ones read the settings the one before wrote, every second one set
# to preview at the start (the close comes while that preview holds the window). A start that
# shows no window, or a run that does not end, within its bound fails with every thread's stack.
# JOURNEY_CLOSE_ROUNDS: how many starts (4).
journey_close_at_first_instant() {
  start_display wm
  local round status deadline
  for ((round = 1; round <= ${JOURNEY_CLOSE_ROUNDS:-4}; round++)); do
    rm -f "$settings/InitSetting.xml"
    if [ -e "$settings/Preference.xml" ]; then
      [ $((round % 2)) -eq 1 ] ||
        sed -i -e '/<key>PreviewWhenStart<\/key>/{n;s/<integer>[0-9]*</<integer>0</}' "$settings/Preference.xml"
      touch -d '2001-01-01' "$settings/Preference.xml"
    fi
    : >"$home/round-start"
    start_app
    deadline=$((SECONDS + $(scaled 120)))
    # wmctrl answers 1 while the window manager lists no window of that title.
    until wmctrl -c Scanner 2>/dev/null; do
      app_running || fail "round $round: the program ended before its window showed"
      if [ "$SECONDS" -ge "$deadline" ]; then
        thread_stacks "$app_pid"
        fail "round $round: no main window within 120 s"
      fi
      sleep 0.02
    done
    deadline=$((SECONDS + $(scaled 60)))
    while app_running; do
      if [ "$SECONDS" -ge "$deadline" ]; then
        thread_stacks "$app_pid"
        fail "round $round: the close sent as the main window showed did not end the program within 60 s"
      fi
      sleep 0.1
    done
    wait "$app_pid" && status=0 || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "round $round: the close ended the program with status $status, not 0"
    grep -q '</plist>' "$settings/InitSetting.xml" 2>/dev/null || fail "round $round: InitSetting.xml was not written"
    [ "$settings/Preference.xml" -nt "$home/round-start" ] && grep -q '</plist>' "$settings/Preference.xml" ||
      fail "round $round: Preference.xml was not written"
    [ -z "$(left_behind)" ] || fail "round $round: left behind: $(left_behind)"
    echo "round $round: the close ended the run"
  done
}

case "$JOURNEY" in
  signals) journey_signals ;;
  signals_typed) journey_signals_typed ;;
  killed_scan) journey_killed_scan ;;
  lost_display) journey_lost_display ;;
  lost_display_moments) journey_lost_display_moments "idle dialog preview scan scan scan save" ;;
  lost_display_moments_idle) journey_lost_display_moments "idle dialog preview" ;;
  lost_display_moments_scan) journey_lost_display_moments "scan scan" ;;
  lost_display_moments_save) journey_lost_display_moments "scan save" ;;
  close_at_first_instant) journey_close_at_first_instant ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
