#!/usr/bin/env bash
# Desktop journeys of what a screen reader hears and meets: the end of a preview, a cancelled scan
# and a scan's end heard through few events, the preferences' colour options as Tab stops, and
# the colour patterns read and chosen, the boxes at the start, and the multi-scan tab's and the
# advanced tab's scans on a temporary folder that fills (their boxes read through the reader). On
# the screen-reader journeys' own bus, with their reader and steps.
# Usage: journeys-heard.sh NAME [WM]   (NAME: a11y_heard, a11y_color_tab, a11y_color_pattern,
# a11y_start_temp, a11y_start_settings, multiscan_temp_fills, multiscan_temp_fills_mid_run or
# final_pass_temp_fills; WM openbox, icewm or fluxbox, openbox when not given)
# Environment: TRIVOLAN_BIN (the program), JOURNEY_OUT (screenshots and the trees read).
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journeys-accessibility.sh
. "$here/journeys-accessibility.sh"
eval "$(grep -E '^ADV_RESOLUTION_FIELD=' "$here/journeys-typed-area.sh")"
[ -n "${ADV_RESOLUTION_FIELD[*]:-}" ] || fail "the advanced tab's Resolution field was not found in journeys-typed-area.sh"

listener_ready() { grep -qx ready "$1" 2>/dev/null; }

# listen_for NAME ROLE ELEMENT-NAME: a listener as a screen reader is one (a11y.py listen), ready
# before the step that follows, noting every event the program sends in heard-NAME.txt until it
# hears the element of that role and name (ELEMENT-NAME "*": any) shown, focused or named.
listen_for() {
  local file="$JOURNEY_OUT/heard-$1.txt"
  rm -f "$file"
  /usr/bin/python3 "$here/a11y.py" listen "$app_pid" "$file" "$2" "$3" 120 2>>"$JOURNEY_OUT/reader.log" &
  listener_pid=$!
  helper_pids+=("$listener_pid")
  wait_until 30 listener_ready "$file" || fail "$1: the listener did not get ready"
}

# heard NAME [SECONDS]: the listener started by listen_for heard its element, and a screen reader
# that drops events once its queue fills (Orca: past 50 queued, a window's or the keyboard's move
# prunes the showing and name changes waiting) would have spoken it: fewer than 50 events of the
# kinds such a reader queues came before it (of those that came in the SECONDS before it, when
# given: a reader has spoken or passed over what came long before), none telling again a state or
# a name the listener had just heard for that element, and no element renamed to nothing. A
# reader queues no "enabled" change (it takes the "sensitive" one told with it) and no showing of
# a plain control. The counts by kind noted in counts.txt.
heard() {
  local file="$JOURNEY_OUT/heard-$1.txt" status=0 out
  wait "$listener_pid" || status=$?
  [ "$status" -eq 0 ] || fail "$1: the listener never heard it ($(grep -cv -e '^ready$' "$file") events; heard-$1.txt)"
  out=$(awk -F'\t' -v name="$1" -v window="${2:-}" '
    $0 == "ready" { next }
    /^heard / { exit }
    {
      n++
      at[n] = $1
      kind[n] = $2
      role[n] = $4
      key = $6 "\t" $2
      value = $2 == "object:property-change:accessible-name" ? $5 : $3
      if ($2 == "object:property-change:accessible-name" && $5 == "") bad = bad "\n  " $4 " renamed to nothing"
      if (($2 ~ /^object:state-changed:/ || $2 == "object:property-change:accessible-name") && (key in last) && last[key] == value)
        bad = bad "\n  " $4 " \"" $5 "\" told " $2 " " value " again"
      last[key] = value
    }
    END {
      # The last event is the one heard; those before it in the window were queued before it.
      queued = 0
      for (i = 1; i < n; i++) {
        if (kind[i] == "object:state-changed:enabled") continue
        if (kind[i] == "object:state-changed:showing" && role[i] !~ /^(alert|notification|dialog|panel|menu|tool tip|status bar|info bar|animation)$/) continue
        if (window == "" || at[i] >= at[n] - window) { queued++; kinds[kind[i]]++ }
      }
      printf "%s: %d events queued before it was heard (%d since the step)%s:", name, queued, n - 1,
        window == "" ? "" : " in the " window " s before it"
      for (k in kinds) printf " %s %d;", k, kinds[k]
      printf "\n"
      if (queued >= 50) bad = bad "\n  " queued " events came first: a screen reader past its queue drops it"
      if (bad != "") { printf "%s\n", bad; exit 1 }
    }' "$file") || fail "$(printf '%s' "$out")"
  echo "$out" | tee -a "$JOURNEY_OUT/counts.txt"
}

# start_orca: Orca itself (scripts/install-deps installs it) beside the listener, with its default
# settings, its speech written to orca-debug.txt; started once it has said it is on. Orca runs
# once per account (it will not start beside another, and would end any other it replaced), so
# the journeys that run side by side take it in turn, through a lock held until the journey ends.
# Not started where Orca is missing, or a person's own Orca runs: the listener's rule stands alone.
start_orca() {
  command -v orca >/dev/null || { echo "no Orca here: the listener's rule alone" >&2; return 0; }
  exec {orca_lock}>"${TMPDIR:-/tmp}/trivolan-journey-orca.lock"
  flock -w 900 "$orca_lock" || fail "another journey held Orca for 15 minutes"
  # The last journey's Orca may still be ending.
  if ! wait_until 20 no_orca_runs; then
    echo "an Orca of this account's own runs: the listener's rule alone" >&2
    return 0
  fi
  orca_log="$JOURNEY_OUT/orca-debug.txt"
  rm -f "$orca_log"
  # Its log written line by line: Orca keeps a file's lines until thousands have gathered, but
  # writes a terminal's at once, so it writes to a terminal that script(1) copies to the log.
  GSETTINGS_BACKEND=memory script -qfec "orca --debug-file=/dev/stdout" "$orca_log" >"$JOURNEY_OUT/orca.out" 2>&1 </dev/null &
  helper_pids+=($!)
  wait_until 120 orca_said "Screen reader on." || fail "Orca did not start (orca.out)"
}

no_orca_runs() { ! pgrep -u "$(id -u)" -x orca >/dev/null; }

orca_said() { grep -qF "SPEECH OUTPUT: '$1'" "$orca_log" 2>/dev/null; }

# orca_mark: how far Orca has come (the lines of its log), for orca_reached.
orca_mark() { if [ -n "${orca_log:-}" ]; then wc -l <"$orca_log"; else echo 0; fi; }

orca_took_since() { tail -n +"$(($1 + 1))" "$orca_log" | grep -qF "EVENT MANAGER: Dequeued focus: [$2 | $3]"; }

# orca_reached MARK ROLE NAME: Orca, when it runs, has taken the keyboard's move to the element of
# that role and name off its queue since MARK (orca_mark), whether it spoke it or, already there
# by the key it heard, passed over it. A person presses a key on the control the keyboard reached
# once the reader has got there; a key pressed while a busy reader is still seconds behind, among
# the controls passed on the way, would leave those and the step's own events in its queue
# together.
orca_reached() {
  [ -n "${orca_log:-}" ] || return 0
  wait_until 60 orca_took_since "$1" "$2" "$3" || fail "Orca never got to the $2 \"$3\" (orca-debug.txt)"
}

# orca_spoke WHAT TEXT: Orca spoke TEXT, when it runs.
orca_spoke() {
  [ -n "${orca_log:-}" ] || return 0
  wait_until 60 orca_said "$2" || fail "$1: Orca never spoke \"$2\" (orca-debug.txt)"
  echo "$1: Orca spoke \"$2\"" | tee -a "$JOURNEY_OUT/counts.txt"
}

# What a screen reader hears of a preview, a scan and a cancelled scan, the keyboard alone: the
# end of each is told, and it comes through few events, none telling what the reader already
# heard; Orca itself speaks each.
journey_a11y_heard() {
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/slow-scanner.plist" start_app
  local w p before mark
  w=$(main_window)
  start_orca
  opened Scanner window
  mark=$(orca_mark)
  tab_to_named Preview >/dev/null || fail "Tab did not reach Preview"
  orca_reached "$mark" "push button" Preview
  before=$(preview_picture "$w")
  listen_for preview notification "The preview is done."
  key space
  heard preview
  orca_spoke preview "notification The preview is done."
  wait_preview "$w" "$before" || fail "Space on Preview did not preview: $preview_unended"
  opened Scanner window
  # A scan cancelled from its progress window.
  mark=$(orca_mark)
  tab_to_named Scan >/dev/null || fail "Tab did not reach Scan"
  orca_reached "$mark" "push button" Scan
  mark=$(orca_mark)
  key space
  p=$(find_window Pictavo 20) || fail "no progress window"
  # Cancelled once the reader has the progress window, as a person who hears it open does: what
  # the reader hears from the click on.
  wait_until 10 tree_shows Pictavo "progress bar" || fail "the progress window reads with no progress bar"
  orca_reached "$mark" "push button" Cancel
  mark=$(orca_mark)
  listen_for cancel notification "The scan was cancelled."
  click_in "$p" $(($(cut -d' ' -f4 <<<"$p") / 2)) "$PROGRESS_CANCEL_TOP"
  wait_gone Pictavo 20 || fail "the progress window stayed after Cancel"
  heard cancel
  orca_spoke cancel "notification The scan was cancelled."
  opened Scanner window
  # A scan to its end: the notice of the saved file.
  [ "$(focused)" = "push button"$'\t'Scan ] || tab_to_named Scan >/dev/null || fail "Tab did not reach Scan again"
  orca_reached "$mark" "push button" Scan
  listen_for scan alert "*"
  key space
  # The scan runs for seconds on this scanner: what its start told, a reader passed over long ago.
  heard scan 1
  orca_spoke scan "alert Scanner."
  wait_files 1 'IMG_*' 60
  find_box Scanner 30 >/dev/null || fail "no save notice after the scan"
  screenshot heard-scan
  key Return
  box_gone Scanner 10 || fail "Return left the save notice open"
  echo "journey files: $JOURNEY_OUT"
}

# Preferences' colour settings with the keyboard alone, the element with the keyboard read after
# each Tab: each option of the colour matching is a stop, chosen or not, read as a radio button by
# the words beside it, and it is what a focus query finds; then the save settings' pop-ups, read
# by their labels.
journey_a11y_color_tab() {
  start_display wm
  start_app
  local tab
  main_window >/dev/null
  do_a11y Scanner "push button" Preferences... Press
  find_window Preferences 10 >/dev/null || fail "pressing Preferences opened no dialog"
  read_tree Preferences "$JOURNEY_OUT/tabs.txt"
  tab=$(awk -F'\t' '$2 == "page tab" && $3 ~ /^Colou?r/ { print $3; exit }' "$JOURNEY_OUT/tabs.txt")
  [ -n "$tab" ] || fail "the preferences have no colour tab to read"
  do_a11y Preferences "page tab" "$tab" Press
  wait_until 10 tab_named_selected "$tab" || fail "pressing the tab '$tab' did not show it"
  opened Preferences
  read_tree Preferences "$JOURNEY_OUT/tree-color-tab.txt"
  screenshot color-tab
  tab_round_read color-tab
  stops_have color-tab "radio button" Recommended "Color Matching" None
  # The save settings' pop-ups, read by the labels beside them as the keyboard reaches them.
  do_a11y Preferences "page tab" Save Press
  wait_until 10 tab_named_selected Save || fail "pressing the tab 'Save' did not show it"
  tab_round_read save-tab
  stops_have save-tab "combo box" "Format:" "Quality:"
  key Escape
  wait_gone Preferences 10 || fail "Escape left the preferences dialog open"
  echo "journey files: $JOURNEY_OUT"
}

# pattern_chosen NAME: the colour patterns read with the one named NAME, and only it, selected.
pattern_chosen() {
  read_tree "Color Pattern" "$JOURNEY_OUT/patterns.txt"
  awk -F'\t' -v n="$1" '$2 == "list item" && $4 ~ /(^|,)selected(,|$)/ { s++; if ($3 == n) ok = 1 } END { exit !(ok && s == 1) }' "$JOURNEY_OUT/patterns.txt"
}

# The colour patterns through the screen reader alone: a list of the nineteen, each named by what
# it changes, the chosen one selected; the reader's press on another chooses it as a click does.
journey_a11y_color_pattern() {
  start_display wm
  start_app
  local w before
  w=$(main_window)
  opened Scanner window
  before=$(preview_picture "$w")
  click_in "$w" "${PREVIEW[@]}"
  wait_preview "$w" "$before" || fail "the preview did not end: $preview_unended"
  do_a11y Scanner "push button" "Color Pattern…" Press
  find_window "Color Pattern" 10 >/dev/null || fail "pressing Color Pattern opened no dialog"
  opened "Color Pattern"
  read_tree "Color Pattern" "$JOURNEY_OUT/tree-color-pattern.txt"
  tree_has color-pattern list "Color patterns" || fail "the colour patterns do not read as a list"
  [ "$(awk -F'\t' '$2 == "list item" && $3 != "" && $4 ~ /showing/' "$JOURNEY_OUT/tree-color-pattern.txt" | wc -l)" -eq 19 ] ||
    fail "the colour patterns do not read as nineteen named items"
  wait_until 10 pattern_chosen "No color shift" || fail "the pattern in use does not read as the one selected"
  screenshot color-pattern
  do_a11y "Color Pattern" "list item" "Red -15, green 0, blue +15" Press
  wait_until 10 pattern_chosen "Red -15, green 0, blue +15" || fail "the reader's press did not choose the pattern"
  screenshot color-pattern-chosen
  key Escape
  wait_gone "Color Pattern" 10 || fail "Escape left the color-pattern dialog open"
  echo "journey files: $JOURNEY_OUT"
}

# A window of the program's titled Scanner is made (its X window; the held manager has not mapped
# it), or, with "2", a second one, a box over the first.
scanner_windows_made() { [ "$(xdotool search --pid "$app_pid" --name '^Scanner$' 2>/dev/null | wc -l)" -ge "${1:-1}" ]; }

# heard_box_first NAME PATTERN: what the listener wrote in heard-NAME.txt, in the order it came:
# the alert is shown, and its words (read then, as a reader reads them) hold PATTERN, before any
# focus of its OK; the main window was activated (or the keyboard moved in it) before the alert,
# and not once after it (each activation after it would take the reader's attention back from
# the box).
heard_box_first() {
  local out
  out=$(PATTERN=$2 awk -F'\t' '
    BEGIN { p = ENVIRON["PATTERN"] }
    $0 == "ready" || /^heard / { next }
    {
      n++
      shown = ($2 ~ /^object:state-changed:showing/ && $3 == 1) || $2 ~ /^window:(create|activate)/
      if (!alert && $4 == "alert" && shown) { alert = n; words = $7; alertAt = $1 }
      if (!frameAt && $4 == "frame" && $5 == "Scanner" && shown) frameAt = $1
      focus = ($2 ~ /^object:state-changed:focused/ && $3 == 1) || $2 ~ /^focus:/
      if (!ok && $4 == "push button" && $5 == "OK" && focus) ok = n
      # The main window activated, or the keyboard in it (a manager that tells no activation).
      main = $4 == "frame" && $5 == "Scanner" && ($2 ~ /^window:activate/ || ($2 ~ /^object:state-changed:active/ && $3 == 1))
      if (focus && $4 != "alert" && !($4 == "push button" && $5 == "OK")) main = 1
      if (main) { if (alert) after++; else before++ }
    }
    END {
      printf "events %d: alert at %d (\"%s\"), its OK focused at %d, the main window activated %d times before it, %d after\n", n, alert, words, ok, before, after
      if (!alert) bad = bad "\n  the alert was never shown"
      if (!ok) bad = bad "\n  its OK was never focused"
      if (alert && ok && ok < alert) bad = bad "\n  its OK was focused before the alert was shown"
      if (alert && index(words, p) == 0) bad = bad "\n  the alert did not read \"" p "\" when it was shown"
      # The program waits so long for an activation (10 s from its window shown), then shows the
      # box all the same: a window manager this journey could let go only later (a loaded
      # machine) had no activation to give first, and says nothing of the program.
      held = alert && frameAt && alertAt - frameAt >= 9.5
      if (held) printf "  the window manager was let go only after the wait of the program (%.1f s): its order is not judged\n", alertAt - frameAt
      if (!before && !held) bad = bad "\n  the main window was not activated before the alert"
      if (after && !held) bad = bad "\n  the main window was activated after the alert was shown"
      if (bad != "") { printf "%s\n", bad; exit 1 }
    }' "$JOURNEY_OUT/heard-$1.txt") || fail "$1: $out (heard-$1.txt)"
  echo "$1: $out" | tee -a "$JOURNEY_OUT/counts.txt"
}

# A box at the start (the preferences' temporary folder refused, or InitSetting.xml unreadable)
# as a screen reader meets it, with the window manager held still from before the start until the
# main window is made and a box that does not wait for its activation is made too: the box comes
# once the main window is active, the alert and its words are heard before its OK, and the main
# window is not activated again behind it. Return closes it.
journey_a11y_start_box() {
  local name=$1 pattern file listener
  mkdir -p "$home/config/trivolan"
  if [ "$name" = start-temp ]; then
    small_disk "$home/chosen" ro,size=64k
    temp_folder_preference "$home/chosen" no-start-preview
    pattern=$home/chosen
  else
    temp_folder_preference "$home/config/trivolan/temp" no-start-preview
    echo "not a property list" >"$home/config/trivolan/InitSetting.xml"
    pattern=InitSetting.xml.unreadable
  fi
  start_display wm
  kill -STOP "$wm_pid"
  # Let go by a process of its own, at the latest after a minute, whatever becomes of the journey.
  (sleep 60; kill -CONT "$wm_pid" 2>/dev/null) &
  local letgo=$!
  # The listener is there before the program: a program asks which events are listened for as
  # it joins the bus, and one that asked while the listener was joining would send it nothing.
  file="$JOURNEY_OUT/heard-$name.txt"
  rm -f "$file" "$home/app.pid"
  /usr/bin/python3 "$here/a11y.py" listen "@$home/app.pid" "$file" "push button" OK 120 3 2>>"$JOURNEY_OUT/reader.log" &
  listener=$!
  helper_pids+=("$listener")
  wait_until 30 listener_ready "$file" || fail "$name: the listener did not get ready"
  start_app
  echo "$app_pid" >"$home/app.pid"
  wait_until 60 scanner_windows_made || fail "$name: no main window was made"
  # A box that does not wait for the window comes at once: it is given some seconds to, well
  # inside the program's own bound for an activation that never comes (10 s from the window's
  # showing, which a loaded machine may let this journey see some seconds late).
  wait_until 2 scanner_windows_made 2 || true
  kill -CONT "$wm_pid"
  kill "$letgo" 2>/dev/null || true
  wait "$listener" || fail "$name: the listener never heard the box's OK focused ($file)"
  heard_box_first "$name" "$pattern"
  find_box Scanner 10 >/dev/null || fail "$name: no box over the main window"
  opened Scanner box
  read_tree --active "$JOURNEY_OUT/tree-$name.txt"
  alert_reads_once "$name" "${pattern##*/}" || fail "$name: the box does not read its words once"
  screenshot "$name"
  key Return
  box_gone Scanner 10 || fail "$name: Return left the box open"
  find_box Scanner 3 >/dev/null && fail "$name: a second box"
  close_now
}

# window_gone ID: no shown window of the program has that id (another box may have come since).
window_gone() { ! windows | grep -q "^$1 "; }

# box_words FILE: the words of the box that has the keyboard, as a reader reads them (its labels).
box_words() {
  read_tree --active "$1"
  awk -F'\t' '$1 > 0 && $2 == "label" && $4 ~ /showing/ { printf "%s ", $3 }' "$1"
}

# start_multiscan_on_small_folder SIZE: the program on the TS-500 of $home/ts500.plist, its
# window opening on the multi-scan tab (as the last one left it), its temporary folder the
# preferences' $home/chosen on a small disk of SIZE; its main window shown.
start_multiscan_on_small_folder() {
  mkdir -p "$home/config/trivolan"
  printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<!DOCTYPE plist>' '<plist version="1.0">' \
    '<dict><key>Mode</key><integer>2</integer><key>BeforeMode</key><integer>0</integer></dict>' '</plist>' \
    >"$home/config/trivolan/InitSetting.xml"
  small_disk "$home/chosen" size="$1"
  temp_folder_preference "$home/chosen" no-start-preview
  start_display wm
  TRIVOLAN_DEVICE_FILE="$home/ts500.plist" start_app
  main_window >/dev/null
}

# boxes_after_the_scan [PATTERN]: after the scan, the save notice and the message that the chosen
# temporary folder is not used, each once, in either order, each heard whole and answered with
# Return; the message's words match PATTERN (a glob) when one is given. No box comes after.
boxes_after_the_scan() {
  local told_message=0 box words
  for _ in 1 2; do
    box=$(find_box Scanner 60) || break
    opened Scanner box
    words=$(box_words "$JOURNEY_OUT/tree-box.txt")
    screenshot after-scan-box
    [[ "$words" != *"could not be saved"* ]] || fail "a box says a picture could not be saved: $words"
    case "$words" in
      *"$home/chosen"*)
        told_message=$((told_message + 1))
        # shellcheck disable=SC2053
        [ -z "${1:-}" ] || [[ "$words" == $1 ]] || fail "the message does not say why and where instead: $words"
        ;;
    esac
    key Return
    wait_until 10 window_gone "${box%% *}" || fail "Return left the box open: $words"
  done
  [ "$told_message" -eq 1 ] || fail "the message that the folder is not used came $told_message times"
  if find_box Scanner 3 >/dev/null; then fail "a box more after the scan"; fi
}

# The TS-500's multi-scan tab, whose temporary folder (the preferences', on a small disk of its own)
# fills after the start: its scan is made in the fallback, with no box while the pages come (a box
# then would hold them until answered); the message that the folder is not used comes once after
# the scan, and every page is saved.
journey_multiscan_temp_fills() {
  sed '7,42d' "$here/../../resources/devices/VirtualDevices.plist" >"$home/ts500.plist"
  grep -q '<string>TS500</string>' "$home/ts500.plist" && ! grep -q TS800 "$home/ts500.plist" ||
    fail "the TS-500 alone could not be taken from the shipped device file"
  start_multiscan_on_small_folder 1m
  local scan x y w h shown=0 words
  read -r x y w h < <(extents_of Scanner "push button" Scan)
  find_box Scanner 2 >/dev/null && fail "a message at the start, while the folder takes files"
  fill "$home/chosen"
  xdo mousemove $((x + w / 2)) $((y + h / 2)) click 1
  # Until the progress window has come and gone, no box: the pages come meanwhile.
  local seen=0
  for _ in $(seq "$(scaled 600)"); do
    if find_window Pictavo 0 >/dev/null; then
      seen=1
    elif [ "$seen" -eq 1 ]; then
      break
    fi
    if find_box Scanner 0 >/dev/null; then
      screenshot box-while-scanning
      fail "a box came while the scan ran ($(count_files 'IMG_*') pictures saved by then)"
    fi
    shown=$((shown + 1))
    sleep 0.2
  done
  [ "$seen" -eq 1 ] && ! find_window Pictavo 0 >/dev/null || fail "the scan's progress window did not come and go"
  echo "the progress window was looked at $shown times; $(count_files 'IMG_*') pictures saved when it went" >&2
  boxes_after_the_scan
  files_counted 'IMG_*'
  # The documents the TS-500 finds on its platen, one picture each.
  [ "$files_count" -eq 6 ] || fail "$files_count pictures saved, not 6"
  [ "$(ls -A "$home/chosen")" = filler ] || fail "made in the full folder: $(ls -A "$home/chosen")"
  do_a11y Scanner "push button" Close Press
  wait_app_end 20
}

# The TS-500's multi-scan tab, whose temporary folder (the preferences', on a small disk of its own)
# fills in the middle of the scan, once the first document is saved (another program writing
# there): the rest of the scan goes on in the fallback, no box comes while the pages do, every
# document is saved, and one message after the scan says the folder is not used, and why.
journey_multiscan_temp_fills_mid_run() {
  sed '7,42d' "$here/../../resources/devices/VirtualDevices.plist" >"$home/ts500.plist"
  grep -q '<string>TS500</string>' "$home/ts500.plist" && ! grep -q TS800 "$home/ts500.plist" ||
    fail "the TS-500 alone could not be taken from the shipped device file"
  # Its rows slowed, so that documents are still to come once the first is saved, however busy
  # the machine.
  sed -i 's|<real>0.0002</real>|<real>0.004</real>|' "$home/ts500.plist"
  grep -q '<real>0.004</real>' "$home/ts500.plist" || fail "the TS-500's line delay was not found to slow it"
  start_multiscan_on_small_folder 96m
  local x y w h words filled=0 seen=0 saved_at_fill=0
  read -r x y w h < <(extents_of Scanner "push button" Scan)
  find_box Scanner 2 >/dev/null && fail "a message at the start, while the folder takes files"
  xdo mousemove $((x + w / 2)) $((y + h / 2)) click 1
  # The first document saved, the disk fills; until the progress window has gone, no box.
  for _ in $(seq "$(scaled 1500)"); do
    if find_window Pictavo 0 >/dev/null; then
      seen=1
    elif [ "$seen" -eq 1 ]; then
      break
    fi
    if [ "$filled" -eq 0 ] && [ "$(count_files 'IMG_*')" -ge 1 ]; then
      fill "$home/chosen"
      filled=1
      saved_at_fill=$(count_files 'IMG_*')
      screenshot filled-mid-run
    fi
    if find_box Scanner 0 >/dev/null; then
      screenshot box-while-scanning
      fail "a box came while the scan ran ($(count_files 'IMG_*') pictures saved by then)"
    fi
    sleep 0.2
  done
  [ "$filled" -eq 1 ] || fail "no document was saved while the scan ran"
  [ "$saved_at_fill" -lt 6 ] || fail "every document was saved before the disk filled"
  [ "$seen" -eq 1 ] && ! find_window Pictavo 0 >/dev/null || fail "the scan's progress window did not come and go"
  boxes_after_the_scan "*No space left on device*$home/config/trivolan/temp*"
  files_counted 'IMG_*'
  [ "$files_count" -eq 6 ] || fail "$files_count pictures saved, not 6 ($saved_at_fill when the disk filled)"
  [ -n "$(find "$home/config/trivolan/temp" -maxdepth 1 -name 'trivolan-run-*')" ] || fail "the scan did not go on in the fallback"
  do_a11y Scanner "push button" Close Press
  wait_app_end 20
}

# The stand-in preloaded into the program that fills a disk the moment the program makes a given
# file (tests/launcher/standin/FillOnMake.c), from the build beside the program.
fill_on_make_library() {
  local d
  d=$(dirname "$TRIVOLAN_BIN")
  for _ in 1 2 3; do
    [ -e "$d/tests/launcher/standin/libfill-on-make.so" ] && { echo "$d/tests/launcher/standin/libfill-on-make.so"; return 0; }
    d=$(dirname "$d")
  done
  fail "no libfill-on-make.so built beside $TRIVOLAN_BIN"
}

# picture_reads FILE: "width height x-density y-density colour-space pixel-signature" of a saved
# picture, read by another program (the signature is of its pixels alone).
picture_reads() {
  identify -regard-warnings -units PixelsPerInch -format '%w %h %x %y %[colorspace] %#' "$1" 2>/dev/null ||
    fail "the saved $1 cannot be read as a whole picture"
}

# The advanced tab at 600 dpi, a colour JPEG of the default scanner, the temporary folder the
# preferences' on a small disk of its own: the disk fills the moment the final pass makes its
# working file, the scan's working TIFF whole beside it (another program takes the room just then;
# a stand-in in the program fills it at that step, every run alike). The picture is made again
# in the fallback from what the disk holds and saved, the same picture as a scan that met no full
# disk; after the scan the save notice and one message naming the folder given up, why and the
# folder used instead, no box saying the picture could not be saved; nothing hidden is left in
# the pictures folder nor in the full one; Close ends the run with status 0, the settings written.
journey_final_pass_temp_fills() {
  local lib report="$home/filled.txt" since="$home/since" w q before status made room beside tiff first second a b
  local width height xdpi ydpi space waited=0 f
  lib=$(fill_on_make_library)
  # The 600 dpi working TIFF of the area the preview finds (86 MB) and the preview's files, with
  # room to spare.
  small_disk "$home/chosen" size=128m
  temp_folder_preference "$home/chosen" no-start-preview
  start_display wm
  : >"$since"
  LD_PRELOAD=$lib TRIVOLAN_FILL_NAME='.PVTO_tmpEX*.part' TRIVOLAN_FILL_FOLDER="$home/chosen" \
    TRIVOLAN_FILL_REPORT="$report" start_app
  w=$(main_window)
  opened Scanner window
  click_in "$w" "${ADVANCED_TAB[@]}"
  q=$(find_box Scanner 10) || fail "no question on the change of mode"
  click_bottom "$q" "${QUESTION_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "the question stayed after OK"
  opened Scanner window
  w=$(main_window)
  before=$(preview_picture "$w")
  click_in "$w" "${ADV_PREVIEW[@]}"
  wait_preview "$w" "$before" || fail "the preview did not end: $preview_unended"
  click_in "$w" "${ADV_RESOLUTION_FIELD[@]}"
  key ctrl+a
  xdotool type --delay 80 600
  key Tab
  screenshot typed-600
  [ ! -e "$report" ] || fail "the disk filled before the scan: $(cat "$report")"
  click_in "$w" "${ADV_SCAN[@]}"
  # The picture saved, or a box that comes with none saved says why not.
  until files_counted 'IMG_*' && [ "$files_count" -ge 1 ]; do
    if find_box Scanner 0 >/dev/null; then
      files_counted 'IMG_*'
      [ "$files_count" -ge 1 ] && break
      screenshot box-with-no-picture
      fail "a box came with no picture saved: $(box_words "$JOURNEY_OUT/tree-box.txt")"
    fi
    waited=$((waited + 1))
    [ "$waited" -lt 1500 ] || fail "no picture saved and no box within 300 s of Scan"
    sleep 0.2
  done
  # The moment was met: the file made was the final pass's working file in the run's folder on
  # the small disk, the scan's working TIFF beside it under its whole name, and nothing of the
  # TIFF still being written.
  [ -s "$report" ] || fail "the disk was not filled: the final pass made no working file there"
  read -r _ made _ room _ beside <"$report"
  echo "the stand-in: $(cat "$report")" >&2
  [[ "$made" == "$home"/chosen/trivolan-run-*/.PVTO_tmpEX*.part ]] || fail "the disk filled as another file was made: $made"
  [[ " $beside " =~ \ PVTO_tmpTF[0-9]+\.TIF\ ([1-9][0-9]*)\  ]] || fail "no whole working TIFF beside the final pass's file: $beside"
  tiff=${BASH_REMATCH[1]}
  [[ " $beside " != *" .PVTO_tmpTF"* ]] || fail "the working TIFF was still being written: $beside"
  [ "$room" = 0 ] || fail "the small disk was left with $room bytes of room"
  boxes_after_the_scan "*No space left on device*$home/config/trivolan/temp*"
  files_counted 'IMG_*'
  [ "$files_count" -eq 1 ] || fail "$files_count pictures saved, not 1"
  first=$(find "$home/pictures" -maxdepth 1 -name 'IMG_*.jpg')
  [ -n "$first" ] || fail "the picture was not saved as a JPEG: $(ls -A "$home/pictures")"
  [ -n "$(find "$home/config/trivolan/temp" -maxdepth 1 -name 'trivolan-run-*')" ] || fail "the run did not go on in the fallback"
  # The same area scanned again, the run in the fallback now with room: the picture a scan that
  # met no full disk makes, to set the first beside.
  click_in "$(main_window)" "${ADV_SCAN[@]}"
  wait_files 2 'IMG_*' 300
  answer_notice second-scan-saved
  find_box Scanner 3 >/dev/null && fail "a box more after the second scan"
  second=$(find "$home/pictures" -maxdepth 1 -name 'IMG_*.jpg' ! -path "$first")
  a=$(picture_reads "$first")
  b=$(picture_reads "$second")
  echo "saved after the fill: $a; saved with room: $b" >&2
  read -r width height xdpi ydpi space _ <<<"$a"
  [ "${xdpi%.*}" = 600 ] && [ "${ydpi%.*}" = 600 ] || fail "the picture was saved at $xdpi x $ydpi dpi, not 600"
  [ "$space" = sRGB ] || fail "the picture was saved in $space, not in colour"
  # The area the preview finds on the default scanner's platen, 190.1 by 270.7 mm as the tab shows
  # it, at 600 dpi (to the scanner's own steps).
  awk -v w="$width" -v h="$height" 'function off(px, mm) { d = px - mm * 600 / 25.4; return d < 0 ? -d : d }
    BEGIN { exit !(off(w, 190.1) <= 3 && off(h, 270.7) <= 3) }' ||
    fail "the picture is $width x $height pixels, not 190.1 x 270.7 mm at 600 dpi"
  # The working TIFF was whole when the disk filled: every row of the picture was in it.
  [ "$tiff" -ge $((width * height * 3)) ] || fail "the working TIFF held $tiff bytes when the disk filled, not the $width x $height picture's rows"
  [ "$a" = "$b" ] || fail "the picture made again in the fallback differs from the one scanned with room: $a, not $b"
  [ -z "$(find "$home/pictures" -name '.*')" ] || fail "left hidden in the pictures folder: $(find "$home/pictures" -name '.*')"
  click_bottom "$(main_window)" "${CLOSE_FROM_BOTTOM[@]}"
  for ((waited = 0; waited < 200; waited++)); do app_running || break; sleep 0.1; done
  app_running && fail "Close did not end the program within 20 s"
  wait "$app_pid" && status=0 || status=$?
  app_pid=""
  [ "$status" -eq 0 ] || fail "Close ended the run with status $status, not 0"
  for f in InitSetting.xml Preference.xml; do
    [ "$home/config/trivolan/$f" -nt "$since" ] && grep -q '</plist>' "$home/config/trivolan/$f" ||
      fail "$f was not written at Close"
  done
  [ "$(ls -A "$home/chosen")" = filler ] || fail "left in the full folder: $(ls -A "$home/chosen")"
}

case "$JOURNEY" in
  a11y_heard) journey_a11y_heard ;;
  multiscan_temp_fills_mid_run) journey_multiscan_temp_fills_mid_run ;;
  a11y_color_tab) journey_a11y_color_tab ;;
  a11y_color_pattern) journey_a11y_color_pattern ;;
  a11y_start_temp) journey_a11y_start_box start-temp ;;
  a11y_start_settings) journey_a11y_start_box start-settings ;;
  multiscan_temp_fills) journey_multiscan_temp_fills ;;
  final_pass_temp_fills) journey_final_pass_temp_fills ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
