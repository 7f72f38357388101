#!/usr/bin/env bash
# Desktop journeys of a person who uses a screen reader and the keyboard: the real program on its
# own X server and its own D-Bus session with the accessibility bus, its windows read from that
# bus by a small reader (a11y.py), as assistive technology reads them.
# Usage: journeys-accessibility.sh NAME [WM]   (NAME: a11y_tree, a11y_temp_not_used, a11y_keyboard, a11y_progress, a11y_prefix, a11y_scanner_tab, a11y_sliders, a11y_scaled, a11y_busy or a11y_keys_busy; WM openbox,
# icewm or fluxbox, openbox when not given)
# Environment: TRIVOLAN_BIN (the program), JOURNEY_OUT (screenshots and the trees read).

# A session bus of our own, which starts the accessibility bus when the program asks for it, in a
# runtime folder of our own: the accessibility bus's socket is named there, and journeys that run
# side by side must not share it.
if [ -z "${JOURNEY_OWN_BUS:-}" ]; then
  command -v dbus-run-session >/dev/null || { echo "FAILED: dbus-run-session is missing (scripts/install-deps)" >&2; exit 1; }
  JOURNEY_OWN_BUS=$(mktemp -d "${TMPDIR:-/tmp}/journey-bus.XXXXXX")
  export JOURNEY_OWN_BUS XDG_RUNTIME_DIR=$JOURNEY_OWN_BUS
  status=0
  dbus-run-session -- bash "$0" "$@" 2> >(grep -v '^dbus-daemon\[' >&2) || status=$?
  rm -rf "$JOURNEY_OWN_BUS"
  exit "$status"
fi

JOURNEY=$1
JOURNEY_WM=${2:-openbox}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journey-lib.sh
. "$here/journey-lib.sh"
rm -f "$JOURNEY_OUT/reader.log" "$JOURNEY_OUT"/*.txt
# Qt's bridge speaks to the accessibility bus even where no desktop said a screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  fail "the accessibility reader needs python3-pyatspi (scripts/install-deps)"

# The reader, one process for the whole journey (journey-reader.sh), asked as a11y.py is.
# shellcheck source=journey-reader.sh
. "$here/journey-reader.sh"
READER=(reader_ask)
reader_start /usr/bin/python3 "$here/a11y.py"

# Points of the main window (from the client area's top-left) and of the dialogs: the other
# journeys' own, read from where they are kept.
eval "$(grep -E '^(PREFS_FROM_BOTTOM|ADVANCED_TAB|ADV_DIALOG_BUTTONS|ADV_DIALOG_TITLES|SECOND_SCANNER_ROW|INFO_BUTTON|PROGRESS_CANCEL_TOP|COLOR_PATTERN|OUTPUT_SIZE_POPUP|FAVORITES_POPUP)=' "$here/journeys.sh")"
[ -n "${PREVIEW[*]:-}" ] && [ -n "${PROGRESS_CANCEL_TOP:-}" ] || fail "the journeys' points were not found in journeys.sh"

# read_tree TITLE FILE: the accessible tree of the program's shown windows titled TITLE
# ("--active": the one with the keyboard), one element a line (a11y.py), once it has one.
read_tree() {
  for _ in $(seq "$(scaled 60)"); do
    "${READER[@]}" tree "$app_pid" "$1" >"$2" 2>>"$JOURNEY_OUT/reader.log" && [ -s "$2" ] && return 0
    sleep 0.25
  done
  fail "no accessible window '$1' on the accessibility bus"
}

# check_tree TITLE NAME [ROLE [static]]: every element of that window a person can act on now
# (shown, and focusable or with an action) has a role of its own and a name, and there is one
# unless "static" is given; the window's own role is ROLE (dialog when not given). A control shown
# disabled (a button before a preview) keeps its name, and no two controls of one kind share one
# (a field, its stepper and its slider are three kinds). Notes the counts (elements, named, with a value) in counts.txt and
# leaves the tree read in tree-NAME.txt.
check_tree() {
  local title=$1 name=$2 role=${3:-dialog} still=${4:-} file="$JOURNEY_OUT/tree-$2.txt" out
  read_tree "$title" "$file"
  out=$(awk -F'\t' -v name="$name" -v role="$role" -v still="$still" '
    $1 == 0 && $4 ~ /showing/ && $2 != role { bad = bad "\n  the window is a " $2 ", not a " role }
    $1 > 0 && $4 ~ /showing/ && $2 != "progress bar" && ($4 ~ /focusable/ || $6 ~ /Press|Toggle|ShowMenu|Increase/) {
      n++
      if ($3 != "") named++
      if ($5 != "") valued++
      if ($2 == "filler" || $2 == "unknown" || $2 == "panel" || $3 == "") bad = bad "\n  " $2 " \"" $3 "\" (" $6 ")"
    }
    $1 > 0 && $4 ~ /showing/ && $2 ~ /^(push button|toggle button|check box|combo box|slider|spin button|text)$/ {
      if ($3 == "" && $4 !~ /focusable/) bad = bad "\n  a disabled " $2 " has no name"
      if ($3 != "" && seen[$2 "\t" $3]++ == 1) bad = bad "\n  two of " $2 " \"" $3 "\""
    }
    # A line break (shown by the reader as ⏎) is read as nothing: two words run together.
    $4 ~ /showing/ && ($3 ~ /⏎/ || $8 ~ /⏎/) { bad = bad "\n  " $2 " \"" $3 "\" reads a line break as nothing: \"" $8 "\"" }
    END {
      printf "%s: %d elements, %d named, %d with a value\n", name, n, named, valued
      if (n == 0 && still == "") bad = bad "\n  nothing to act on"
      if (bad != "") { printf "unnamed or generic:%s\n", bad; exit 1 }
    }' "$file") || fail "$(printf '%s' "$out")"
  echo "$out" | tee -a "$JOURNEY_OUT/counts.txt"
  check_names "$title" "$name"
}

# check_names TITLE NAME: every control of that window is named with the words a sighted person
# reads for it (a11y.py labels: the label beside it, over it or on it, found from where each is
# drawn); leaves the reading in names-NAME.txt.
check_names() {
  local file="$JOURNEY_OUT/names-$2.txt" status=0
  "${READER[@]}" labels "$app_pid" "$1" >"$file" 2>>"$JOURNEY_OUT/reader.log" || status=$?
  [ "$status" -ne 2 ] || fail "the program left the accessibility bus"
  [ "$status" -ne 3 ] || fail "$2: no window '$1' to read the names of"
  [ "$status" -eq 0 ] || fail "$2: controls not named as they read:
$(awk -F'\t' '$1 == "WRONG" { printf "  %s \"%s\", where a person reads \"%s\" (%s)\n", $2, $3, $4, $5 }' "$file")"
}

# alert_reads_once NAME PATTERN: the tree read last for NAME is an alert whose words matching
# PATTERN a reader reads once: from one shown label, and neither again as the alert's description
# nor from a second element.
alert_reads_once() {
  PATTERN=$2 awk -F'\t' 'BEGIN { p = ENVIRON["PATTERN"] }
    $1 == 0 && $2 != "alert" { bad = 1 }
    $1 == 0 && $8 ~ p { told++ }
    $1 > 0 && $4 ~ /showing/ && ($3 ~ p || $8 ~ p) { told++; if ($2 == "label") label++ }
    END { exit bad || told != 1 || label != 1 }' "$JOURNEY_OUT/tree-$1.txt"
}

# inside_window TITLE ROLE NAME: the first shown element of that role in the tree read last for
# NAME lies, as the bus gives its place, inside its window's.
inside_window() {
  local tree="$JOURNEY_OUT/tree-$3.txt" role element wx wy ww wh x y w h
  role=$(awk -F'\t' '$1 == 0 { print $2; exit }' "$tree")
  element=$(awk -F'\t' -v r="$2" '$1 > 0 && $2 == r && $4 ~ /showing/ { print $3; exit }' "$tree")
  read -r wx wy ww wh < <(extents_of "$1" "$role" "$1")
  read -r x y w h < <(extents_of "$1" "$2" "$element")
  [ "$x" -ge "$wx" ] && [ "$y" -ge "$wy" ] && [ $((x + w)) -le $((wx + ww)) ] && [ $((y + h)) -le $((wy + wh)) ] ||
    fail "$3: the $2 '$element' lies at $x $y ${w}x$h, outside its window at $wx $wy ${ww}x$wh"
}

# tree_has NAME ROLE ELEMENT-NAME [VALUE]: the tree read last for NAME holds a shown element of that
# role and name (and a value, when one is asked for: any non-empty one for "any").
tree_has() {
  awk -F'\t' -v r="$2" -v n="$3" -v v="${4:-}" '$4 ~ /showing/ && $2 == r && $3 == n &&
    (v == "" || (v == "any" && $5 != "") || $5 == v) { found = 1 } END { exit !found }' "$JOURNEY_OUT/tree-$1.txt"
}

# names_own NAME: in the tree read last for NAME, no two shown controls a person can act on share
# a name, whatever their kinds (a field and the picker beside it that share a tool tip).
names_own() {
  local out
  out=$(awk -F'\t' '$1 > 0 && $4 ~ /showing/ && $2 ~ /^(push button|toggle button|check box|radio button|combo box|slider|spin button|text)$/ && $3 != "" {
      if (seen[$3]++ == 1) bad = bad "\n  \"" $3 "\" names more than one control"
    } END { if (bad != "") { printf "%s", bad; exit 1 } }' "$JOURNEY_OUT/tree-$1.txt") ||
    fail "$1: controls share a name:$out"
}

# focused [SECONDS]: "role<TAB>name" of the element that has the keyboard, as a screen reader
# announces it. Asked again while nothing reads as focused, for SECONDS (8) at most and at least
# twice (on a busy machine the bus may lag behind the key, and one read, caught between the focus
# leaving one control and reaching the next, can itself take the whole time); nothing printed
# when nothing does.
focused() {
  local line="" deadline=$((SECONDS + $(scaled "${1:-8}"))) reads=0
  while :; do
    reads=$((reads + 1))
    line=$("${READER[@]}" focus "$app_pid" 2>>"$JOURNEY_OUT/reader.log") && [ -n "$line" ] && break
    line=""
    [ "$SECONDS" -lt "$deadline" ] || [ "$reads" -lt 2 ] || break
    sleep 0.2
  done
  [ -n "$line" ] && awk -F'\t' '{ print $2 "\t" $3; exit }' <<<"$line"
  return 0
}

# keyboard_holder: which window the X server gives the keys to and which one the window manager
# calls active (or that the program is gone), for a message when the screen reader reads nothing
# as focused.
keyboard_holder() {
  # Ended, not "by itself": the program ends in order on SIGTERM too, and looks the same then.
  app_running || { echo "the program had ended (its own close, or a signal from outside)"; return 0; }
  local focus active
  focus=$(focus_title) active=$(active_title)
  echo "the X server's keyboard focus: '${focus:-none}', the active window: '${active:-none}'"
}

# has_focus ROLE NAME: a screen reader reads that element as the one with the keyboard.
has_focus() { [ "$(focused)" = "$1"$'\t'"$2" ]; }

# focus_after_key BEFORE [KEY]: KEY (Tab when not given) typed, then "role<TAB>name" of the
# element that has the keyboard once it reads as another than BEFORE (the one before the key): on
# a busy machine the bus tells of the move some time after the key. After 5 s, what reads then
# (the same element, or nothing) is printed.
focus_after_key() {
  local now deadline
  xdo key "${2:-Tab}"
  deadline=$((SECONDS + $(scaled 5)))
  while :; do
    now=$(focused 2)
    [ -n "$now" ] && [ "$now" != "$1" ] && break
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.2
  done
  printf '%s' "$now"
}

# opens_on WINDOW [ROLE NAME]: the window that just opened has the keyboard on a control (on that
# one, when given), which a screen reader announces with the window; noted in opened-focus.txt.
opens_on() {
  local now; now=$(focused)
  [ -n "$now" ] || fail "$1 opened with nothing focused ($(keyboard_holder))"
  case "${now%%$'\t'*}" in
    frame | dialog | alert | filler | panel | label | "static text") fail "$1 opened with the focus on a ${now%%$'\t'*}" ;;
  esac
  [ -z "${2:-}" ] || [ "$now" = "$2"$'\t'"$3" ] || fail "$1 opened with the focus on '${now//$'\t'/ }', not '$2 $3'"
  echo "$1: ${now//$'\t'/ }" | tee -a "$JOURNEY_OUT/opened-focus.txt"
}

# tab_number_selected I / tab_named_selected NAME: the screen reader reads the preferences' page
# tab I (counted from 1) / the one named NAME as the one shown.
tab_number_selected() {
  read_tree Preferences "$JOURNEY_OUT/tabs.txt"
  awk -F'\t' -v i="$1" '$2 == "page tab" { c++; if ($4 ~ /selected/) sel = c } END { exit sel != i }' "$JOURNEY_OUT/tabs.txt"
}
tab_named_selected() {
  read_tree Preferences "$JOURNEY_OUT/tabs.txt"
  awk -F'\t' -v n="$1" '$2 == "page tab" && $3 == n && $4 ~ /selected/ { ok = 1 } END { exit !ok }' "$JOURNEY_OUT/tabs.txt"
}

# tree_shows TITLE ROLE: the window titled TITLE reads with a shown element of that role.
tree_shows() {
  read_tree "$1" "$JOURNEY_OUT/shows.txt"
  awk -F'\t' -v r="$2" '$2 == r && $4 ~ /showing/ { ok = 1 } END { exit !ok }' "$JOURNEY_OUT/shows.txt"
}

# Every window a person meets on the way from the choice of scanner to a saved file and through the
# settings, read as a screen reader reads it.
journey_a11y_tree() {
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/two-scanners.plist" start_app
  local d w q p n i
  d=$(find_window "Select a Scanner" 40) || fail "no device-select dialog"
  opened "Select a Scanner"
  check_tree "Select a Scanner" select-scanner
  inside_window "Select a Scanner" list select-scanner
  opens_on "Select a Scanner"
  # The list reads as its two rows, each with the words it shows (the scanner's name first).
  [ "$(awk -F'\t' '$2 == "list item" && index($3, "Vantrel TS-800 Virtual (") == 1' "$JOURNEY_OUT/tree-select-scanner.txt" | wc -l)" -eq 2 ] &&
    [ "$(awk -F'\t' '$2 == "list item"' "$JOURNEY_OUT/tree-select-scanner.txt" | wc -l)" -eq 2 ] ||
    fail "the scanner list does not read as two list items named after the scanners"
  click_in "$d" "${SECOND_SCANNER_ROW[@]}"
  key Return
  wait_gone "Select a Scanner" 20 || fail "Return left the device-select dialog open"
  w=$(main_window)
  opened Scanner window
  check_tree Scanner basic-tab frame
  opens_on "the main window"
  tree_has basic-tab "push button" Preview || fail "Preview does not read as a push button named Preview"
  tree_has basic-tab "combo box" "Select Source" any || fail "the source pop-up has no name or value"
  screenshot basic-tab
  # The output sizes' editor, from its pop-up's last item; left by Escape.
  open_menu "$w" "${OUTPUT_SIZE_POPUP[@]}"
  key Up Return  # from "Flexible", lit and first, Up goes round to the last: "Add/Delete..."
  find_window "Output Size Settings" 10 >/dev/null || fail "no output-size dialog"
  opened "Output Size Settings"
  check_tree "Output Size Settings" output-size
  opens_on "Output Size Settings"
  screenshot output-size
  key Escape
  wait_gone "Output Size Settings" 10 || fail "Escape left the output-size dialog open"
  local before; before=$(preview_picture "$w")
  click_in "$w" "${PREVIEW[@]}"
  wait_preview "$w" "$before" || fail "the preview did not end"
  opened Scanner window
  check_tree Scanner basic-tab-previewed frame
  # The end of the preview is told, not only drawn.
  tree_has basic-tab-previewed notification "The preview is done." || fail "the end of the preview was not announced"
  # The colour patterns, which open on their first control; left by Escape.
  click_in "$w" "${COLOR_PATTERN[@]}"
  find_window "Color Pattern" 10 >/dev/null || fail "no color-pattern dialog"
  opened "Color Pattern"
  check_tree "Color Pattern" color-pattern
  opens_on "Color Pattern"
  screenshot color-pattern
  key Escape
  wait_gone "Color Pattern" 10 || fail "Escape left the color-pattern dialog open"
  click_in "$w" "${SCAN[@]}"
  wait_files 1 'IMG_*' 60
  find_box Scanner 30 >/dev/null || fail "no save notice after the scan"
  opened Scanner box
  check_tree --active save-notice alert
  opens_on "the save notice" "push button" OK
  # Read out as it opens: where the files went, once (from its label; the alert tells it no more).
  alert_reads_once save-notice '[Ss]aved' || fail "the save notice does not read its text once"
  screenshot save-notice
  key Return
  box_gone Scanner 10 || fail "Return left the save notice open"
  # The scan information, left by Escape.
  click_in "$w" "${INFO_BUTTON[@]}"
  find_window "Scan Information" 10 >/dev/null || fail "no scan-information panel"
  opened "Scan Information"
  check_tree "Scan Information" scan-information dialog static
  # Nothing in it to act on: the panel itself has the keyboard, read with its title.
  awk -F'\t' '$1 == 0 && $4 ~ /active/ && $4 ~ /focused/ { ok = 1 } END { exit !ok }' "$JOURNEY_OUT/tree-scan-information.txt" ||
    fail "the scan-information panel opened without the keyboard"
  screenshot scan-information
  key Escape
  wait_gone "Scan Information" 10 || fail "Escape left the scan-information panel open"
  # The preferences, tab by tab: Tab takes the keyboard to the tabs, Right shows the next one.
  click_bottom "$w" "${PREFS_FROM_BOTTOM[@]}"
  p=$(find_window Preferences 10) || fail "no preferences dialog"
  opened Preferences
  check_tree Preferences preferences-1
  opens_on Preferences
  n=$(awk -F'\t' '$2 == "page tab" && $4 ~ /showing/' "$JOURNEY_OUT/tree-preferences-1.txt" | wc -l)
  [ "$n" -ge 2 ] || fail "the preferences' tabs do not read as page tabs"
  # The window opens with the keyboard on its tabs: Right shows the next one.
  for i in $(seq 2 "$n"); do
    key Right
    wait_until 10 tab_number_selected "$i" || fail "Right on the preferences' tabs did not show tab $i"
    check_tree Preferences "preferences-$i"
    screenshot "preferences-$i"
  done
  key Escape
  wait_gone Preferences 10 || fail "Escape left the preferences dialog open"
  # The question on the change of mode, then the advanced tab and its floating dialogs.
  click_in "$w" "${ADVANCED_TAB[@]}"
  q=$(find_box Scanner 10) || fail "no question on the change of mode"
  opened Scanner box
  check_tree --active mode-question alert
  opens_on "the question on the change of mode" "push button" OK
  # Its text read once, its two lines as words, the break between them a space.
  alert_reads_once mode-question 'will be used\. Do you want to continue\?' ||
    fail "the question on the change of mode reads \"$(awk -F'\t' '$2 == "label" { print $3; exit }' "$JOURNEY_OUT/tree-mode-question.txt")\""
  key Return
  box_gone Scanner 10 || fail "Return left the question open"
  opened Scanner window
  check_tree Scanner advanced-tab frame
  screenshot advanced-tab
  for i in "${!ADV_DIALOG_BUTTONS[@]}"; do
    # shellcheck disable=SC2086
    click_in "$w" ${ADV_DIALOG_BUTTONS[$i]}
    find_window "${ADV_DIALOG_TITLES[$i]}" 10 >/dev/null || fail "no ${ADV_DIALOG_TITLES[$i]} dialog"
    opened "${ADV_DIALOG_TITLES[$i]}"
    check_tree "${ADV_DIALOG_TITLES[$i]}" "dialog-$i"
    opens_on "${ADV_DIALOG_TITLES[$i]}"
    screenshot "dialog-$i"
  done
  screenshot dialogs
  [ "$(awk -F'\t' '$2 == "slider" && $4 ~ /showing/ && $5 != ""' "$JOURNEY_OUT/tree-dialog-0.txt" | wc -l)" -ge 3 ] ||
    fail "Color Balance's sliders do not carry their values"
  tree_has dialog-1 slider Brightness: any || fail "the brightness slider has no name or value"
  # Histogram's point fields and the pickers beside them are told apart.
  names_own dialog-2
  tree_has dialog-2 text "Midtone point level" || fail "Histogram's midtone field is not read by its own name"
  # Each floating dialog is left by Escape, the front one first. Each takes the keyboard as the
  # one in front of it closes, as a person sees it take it before pressing Escape there.
  for i in 4 3 2 1 0; do
    opened "${ADV_DIALOG_TITLES[$i]}"
    key Escape
    wait_gone "${ADV_DIALOG_TITLES[$i]}" 5 || fail "Escape left ${ADV_DIALOG_TITLES[$i]} open"
  done
  # The favourites' editor, from its pop-up; left by Escape.
  open_menu "$w" "${FAVORITES_POPUP[@]}"
  key Down Down Return  # from "Custom Settings", lit, to "Add/Delete..."
  find_window "Favorite Settings" 10 >/dev/null || fail "no favourites dialog"
  opened "Favorite Settings"
  check_tree "Favorite Settings" favorites
  opens_on "Favorite Settings"
  screenshot favorites
  key Escape
  wait_gone "Favorite Settings" 10 || fail "Escape left the favourites dialog open"
  echo "journey files: $JOURNEY_OUT"
}

# The progress window of a long scan, read while it works; then cancelled by its button.
journey_a11y_progress() {
  start_display wm
  TRIVOLAN_DEVICE_FILE="$here/slow-scanner.plist" start_app
  local w p before; w=$(main_window)
  opened Scanner window
  before=$(preview_picture "$w")
  click_in "$w" "${PREVIEW[@]}"
  wait_preview "$w" "$before" || fail "the preview did not end"
  click_in "$w" "${SCAN[@]}"
  p=$(find_window Pictavo 20) || fail "no progress window"
  wait_until 10 tree_shows Pictavo "progress bar" || fail "the progress window reads with no progress bar"
  check_tree Pictavo progress
  # Named by the words over it, its figure ("10%") its value.
  awk -F'\t' '$2 == "progress bar" && $3 != "" && $3 !~ /^[0-9.,]+ *%$/ && $5 != "" { ok = 1 } END { exit !ok }' \
    "$JOURNEY_OUT/tree-progress.txt" || fail "the progress bar is not named by its words with its value: $(awk -F'\t' '$2 == "progress bar" { print $3 " = " $5 }' "$JOURNEY_OUT/tree-progress.txt")"
  screenshot scanning
  click_in "$p" $(($(cut -d' ' -f4 <<<"$p") / 2)) "$PROGRESS_CANCEL_TOP"
  wait_gone Pictavo 20 || fail "the progress window stayed after Cancel"
  if find_box Scanner 2 >/dev/null; then key Return; fi
}

# tab_round_read NAME: Tab pressed until the keyboard comes back where it started, the element that
# has it read at each stop; every stop is a control with the words a person sees, never a label.
# Leaves the stops in stops-NAME.txt ("role<TAB>name" a line).
tab_round_read() {
  local file="$JOURNEY_OUT/stops-$1.txt" first="" now
  : >"$file"
  now=$(focused)
  for _ in $(seq 40); do
    now=$(focus_after_key "$now")
    [ -n "$now" ] || fail "$1: after a Tab nothing reads as having the keyboard ($(keyboard_holder))"
    [ "$now" = "$first" ] && return 0
    [ -n "$first" ] || first=$now
    echo "$now" >>"$file"
    case "${now%%$'\t'*}" in
      label | "static text" | filler | panel | unknown) fail "$1: a Tab stop reads as '${now//$'\t'/ }'" ;;
    esac
    [ -n "${now#*$'\t'}" ] || fail "$1: a Tab stop has no name (${now%%$'\t'*})"
  done
  fail "$1: Tab never came back to where it started"
}

# stops_have NAME ROLE ELEMENT-NAME...: each named element was a stop of that round, with that role.
stops_have() {
  local file="$JOURNEY_OUT/stops-$1.txt" role=$2 n
  shift 2
  for n in "$@"; do
    grep -qxF "$role"$'\t'"$n" "$file" || fail "$1: no Tab stop '$role $n' (stops: $(tr '\t\n' ' ;' <"$file"))"
  done
}

# tab_to_named NAME: Tab until the element named so has the keyboard; prints the keys pressed.
tab_to_named() {
  local i now
  now=$(focused)
  for i in $(seq 40); do
    now=$(focus_after_key "$now")
    [ -n "$now" ] || fail "Tab towards '$1': nothing reads as having the keyboard ($(keyboard_holder))"
    if [ "${now#*$'\t'}" = "$1" ]; then echo "$i"; return 0; fi
  done
  return 1
}

# The keyboard alone, read by the screen reader: the basic tab's and the preferences' Tab stops,
# Preview, Scan and the save notice with keys only (their number noted), the question on the
# change of mode answered by Escape and then by Return.
journey_a11y_keyboard() {
  start_display wm
  start_app
  local w p keys=0 n before
  w=$(main_window)
  opened Scanner window
  tab_round_read basic-tab
  stops_have basic-tab "combo box" "Select Source" "Select Destination" "Select Output Size"
  stops_have basic-tab "push button" Preview Scan Preferences... Close
  # A screen reader's "focus this" (grabFocus) gives the keyboard to the control it names.
  "${READER[@]}" do "$app_pid" Scanner "push button" Close focus 2>>"$JOURNEY_OUT/reader.log" || fail "grabFocus on Close was refused"
  wait_until 20 has_focus "push button" Close || fail "grabFocus on Close did not give it the keyboard"
  # From here: Preview, Scan and the notice, keys only, counted.
  n=$(tab_to_named Preview) || fail "Tab did not reach Preview"
  keys=$((keys + n))
  before=$(preview_picture "$w")
  key space
  keys=$((keys + 1))
  wait_preview "$w" "$before" || fail "Space on Preview did not preview"
  opened Scanner window
  n=$(tab_to_named Scan) || fail "Tab did not reach Scan"
  keys=$((keys + n))
  key space
  keys=$((keys + 1))
  wait_files 1 'IMG_*' 60
  echo "keys from the start to a saved file in the basic tab: $keys" | tee -a "$JOURNEY_OUT/counts.txt"
  find_box Scanner 30 >/dev/null || fail "no save notice after the scan"
  opened Scanner box
  # Tab to its button, and one Space presses it, at once.
  tab_to_named OK >/dev/null || fail "Tab did not reach the save notice's OK"
  key space
  box_gone Scanner 5 || fail "one Space on the save notice's button left it open"
  # The preferences: a round of Tab, no label among the stops; left by Escape.
  tab_to_named Preferences... >/dev/null || fail "Tab did not reach Preferences"
  key space
  p=$(find_window Preferences 10) || fail "Space on Preferences opened no dialog"
  opened Preferences
  tab_round_read preferences
  stops_have preferences "push button" OK Cancel
  key Escape
  wait_gone Preferences 10 || fail "Escape left the preferences dialog open"
  # The question on the change of mode: Escape keeps the basic tab, Return takes the advanced one.
  tab_to_named "Basic Mode" >/dev/null || fail "Tab did not reach the tabs"
  key Right
  find_box Scanner 10 >/dev/null || fail "Right on the tabs asked no question"
  opened Scanner box
  check_tree --active question-escape alert
  grep -P '\tpush button\t[^\t]+\t[^\t]*default' "$JOURNEY_OUT/tree-question-escape.txt" >/dev/null ||
    fail "the question shows no default button"
  key Escape
  box_gone Scanner 10 || fail "Escape left the question open"
  opened Scanner window
  check_tree Scanner after-escape frame
  tree_has after-escape "page tab" "Basic Mode" || fail "the tabs went away"
  awk -F'\t' '$2 == "page tab" && $3 == "Basic Mode" && $4 ~ /selected/ { ok = 1 } END { exit !ok }' \
    "$JOURNEY_OUT/tree-after-escape.txt" || fail "Escape on the question left the basic tab"
  tab_to_named "Basic Mode" >/dev/null || fail "Tab did not reach the tabs again"
  key Right
  find_box Scanner 10 >/dev/null || fail "Right on the tabs asked no question the second time"
  opened Scanner box
  key Return
  box_gone Scanner 10 || fail "Return left the question open"
  opened Scanner window
  check_tree Scanner after-return frame
  awk -F'\t' '$2 == "page tab" && $3 == "Advanced Mode" && $4 ~ /selected/ { ok = 1 } END { exit !ok }' \
    "$JOURNEY_OUT/tree-after-return.txt" || fail "Return on the question did not take the advanced tab"
  screenshot advanced-by-keys
}

# do TITLE ROLE NAME WHAT [TEXT]: acts through the accessibility bus alone (a11y.py do), asked
# again for some seconds while the element is not shown yet, or shown dimmed.
do_a11y() {
  local status
  for _ in $(seq "$(scaled 40)"); do
    status=0
    "${READER[@]}" do "$app_pid" "$@" 2>>"$JOURNEY_OUT/reader.log" || status=$?
    [ "$status" -eq 0 ] && return 0
    sleep 0.25
  done
  fail "could not $4 the $2 '$3' in '$1' through the accessibility bus (status $status)"
}

# saved_is_picture PATTERN: the saved file of that name (saved whole at once) is a picture another
# reader opens.
saved_is_picture() {
  local file
  file=$(find "$home/pictures" -maxdepth 1 -name "$1" | head -1)
  identify "$file" >/dev/null 2>&1 || fail "the saved $file cannot be read as a picture"
}

# From launch to a saved file whose name carries a prefix set through the accessibility bus
# alone: the settings' file name typed by a screen reader, taken when the settings are left
# with OK, and used by the next scan; the focus a screen reader gives a field takes the keys.
journey_a11y_prefix() {
  start_display wm
  start_app
  local w
  w=$(main_window)
  # The reader acts only on what a person could use: a dimmed button (no frame to crop before a
  # preview) is refused, not pressed.
  local status
  for _ in $(seq "$(scaled 40)"); do
    status=0
    "${READER[@]}" do "$app_pid" Scanner "push button" "Crop automatically" Press 2>>"$JOURNEY_OUT/reader.log" || status=$?
    [ "$status" -eq 3 ] || break
    sleep 0.25
  done
  [ "$status" -eq 4 ] || fail "the reader did not refuse the dimmed 'Crop automatically' (status $status)"
  do_a11y Scanner "push button" Preferences... Press
  find_window Preferences 10 >/dev/null || fail "pressing Preferences opened no dialog"
  do_a11y Preferences "page tab" Save Press
  do_a11y Preferences text "File name:" text srtest
  do_a11y Preferences "push button" OK Press
  wait_gone Preferences 10 || fail "OK left the preferences dialog open"
  local before; before=$(preview_picture "$w")
  do_a11y Scanner "push button" Preview Press
  wait_preview "$w" "$before" || fail "Preview pressed by the screen reader did not preview: $preview_unended"
  wait_until 60 "${READER[@]}" do "$app_pid" Scanner "push button" Scan Press || fail "Scan could not be pressed"
  wait_files 1 'srtest*' 60
  saved_is_picture 'srtest*'
  find_box Scanner 30 >/dev/null || fail "no save notice after the scan"
  opened Scanner box
  key Return
  box_gone Scanner 10 || fail "Return left the save notice open"
  # The focus given by a screen reader: typed keys go into the field, Tab on from there.
  do_a11y Scanner "push button" Preferences... Press
  find_window Preferences 10 >/dev/null || fail "pressing Preferences opened no dialog the second time"
  do_a11y Preferences "page tab" Save Press
  do_a11y Preferences text "File name:" focus
  wait_until 20 has_focus text "File name:" || fail "the field a screen reader focused did not take the keyboard"
  key ctrl+a
  xdotool type --delay 50 keyed
  key Tab
  do_a11y Preferences "push button" OK Press
  wait_gone Preferences 10 || fail "OK left the preferences dialog open the second time"
  do_a11y Scanner "push button" Scan Press
  wait_files 1 'keyed*' 60
  saved_is_picture 'keyed*'
  echo "journey files: $JOURNEY_OUT"
}

# active_window_is TITLE: the window a screen reader reads as active (the one with the keyboard)
# is the program's window titled TITLE.
active_window_is() {
  "${READER[@]}" tree "$app_pid" --active 2>>"$JOURNEY_OUT/reader.log" |
    awk -F'\t' -v t="$1" '$1 == 0 && $3 == t { ok = 1 } END { exit !ok }'
}

# other_windows / only_windows: the program shows a window besides the main window and the
# preferences (none).
other_windows() { windows | cut -d' ' -f6- | grep -qvxE 'Scanner|Preferences'; }
only_windows() { ! other_windows && windows | cut -d' ' -f6- | grep -qx Preferences; }

# The preferences' Scanner tab through the screen reader alone: its buttons read with the words
# beside them; each "Settings…" opens the window it stands for, read and named as it shows, and
# left by its Cancel; each "Calibrate" calibrates, the preferences staying.
journey_a11y_scanner_tab() {
  start_display wm
  start_app
  local what b
  main_window >/dev/null
  do_a11y Scanner "push button" Preferences... Press
  find_window Preferences 10 >/dev/null || fail "pressing Preferences opened no dialog"
  do_a11y Preferences "page tab" Scanner Press
  wait_until 10 tab_named_selected Scanner || fail "pressing the Scanner tab did not show it"
  check_tree Preferences scanner-tab
  for b in "Auto power Settings…" "Quiet mode Settings…" "Platen Calibrate" "Film Calibrate"; do
    tree_has scanner-tab "push button" "$b" || fail "the Scanner tab has no push button read as '$b'"
  done
  screenshot scanner-tab
  for what in "Auto power" "Quiet mode"; do
    do_a11y Preferences "push button" "$what Settings…" Press
    find_window "$what" 10 >/dev/null || fail "pressing '$what Settings…' opened no '$what' window"
    opened "$what"
    # A press through the screen reader is the user's as a click is: the window it opens has the
    # keyboard, on its first control.
    wait_until 10 active_window_is "$what" || fail "the '$what' window opened by a screen reader's press is not active"
    check_tree "$what" "settings-${what// /-}"
    awk -F'\t' '$1 > 0 && $4 ~ /focused/ && $2 != "filler" && $2 != "panel" { ok = 1 } END { exit !ok }' \
      "$JOURNEY_OUT/tree-settings-${what// /-}.txt" || fail "the '$what' window opened with none of its controls focused"
    awk -F'\t' -v w="$what" '$1 == 0 { print w ": window " ($4 ~ /active/ ? "active" : "not active") } $1 > 0 && $4 ~ /focused/ { print w ": " $2 " " $3 }' \
      "$JOURNEY_OUT/tree-settings-${what// /-}.txt" | tee -a "$JOURNEY_OUT/opened-focus.txt"
    screenshot "settings-${what// /-}"
    do_a11y "$what" "push button" Cancel Press
    wait_gone "$what" 10 || fail "Cancel left the '$what' window open"
  done
  for what in Platen Film; do
    # The calibration's own window comes and goes; the preferences stay, still answering.
    do_a11y Preferences "push button" "$what Calibrate" Press
    wait_until 10 other_windows || true
    wait_until 120 only_windows || fail "after '$what Calibrate' other windows stayed: $(windows | cut -d' ' -f6- | tr '\n' ';')"
    # The keyboard comes back to the preferences, where the user was, and stays there.
    wait_until 10 active_window_is Preferences || fail "after '$what Calibrate' the preferences did not get the keyboard back"
    # Stays: a second with nothing to wait for, in which a late activation would show.
    sleep 1
    active_window_is Preferences || fail "after '$what Calibrate' the preferences lost the keyboard again"
    screenshot "calibrated-$what"
  done
  do_a11y Preferences "push button" Cancel Press
  wait_gone Preferences 10 || fail "Cancel left the preferences dialog open"
  echo "journey files: $JOURNEY_OUT"
}

# extents_of TITLE ROLE NAME: "x y width height" on the screen of that element as the bus gives it.
extents_of() {
  local out
  for _ in $(seq "$(scaled 40)"); do
    out=$("${READER[@]}" extents "$app_pid" "$@" 2>>"$JOURNEY_OUT/reader.log") && [ -n "$out" ] && { echo "$out"; return 0; }
    sleep 0.25
  done
  fail "no shown $2 '$3' in '$1' on the accessibility bus"
}

# slider_value TITLE NAME: the value a screen reader reads of that slider of the window.
slider_value() {
  read_tree "$1" "$JOURNEY_OUT/slider.txt"
  awk -F'\t' -v n="$2" '$2 == "slider" && $3 == n && $4 ~ /showing/ { print $5; exit }' "$JOURNEY_OUT/slider.txt"
}

# value_moved TITLE NAME VALUE: that slider reads a value other than VALUE.
value_moved() { [ "$(slider_value "$1" "$2")" != "$3" ]; }

# Color Balance and Brightness/Contrast with the keyboard alone: Tab to a slider, and each of
# three Right arrows moves it one step more, the number field above it showing each new value,
# while the keyboard stays on the slider.
journey_a11y_sliders() {
  start_display wm
  start_app
  local w d i k now name value before fx fy fw wx wy
  w=$(main_window)
  opened Scanner window
  click_in "$w" "${ADVANCED_TAB[@]}"
  find_box Scanner 10 >/dev/null || fail "no question on the change of mode"
  key Return
  box_gone Scanner 10 || fail "Return left the question open"
  opened Scanner window
  for i in 0 1; do
    # shellcheck disable=SC2086
    click_in "$w" ${ADV_DIALOG_BUTTONS[$i]}
    d=$(find_window "${ADV_DIALOG_TITLES[$i]}" 10) || fail "no ${ADV_DIALOG_TITLES[$i]} dialog"
    opened "${ADV_DIALOG_TITLES[$i]}"
    now=$(focused)
    for _ in $(seq 20); do
      [ "${now%%$'\t'*}" = slider ] && break
      now=$(focus_after_key "$now")
    done
    [ "${now%%$'\t'*}" = slider ] || fail "Tab did not reach a slider of ${ADV_DIALOG_TITLES[$i]}"
    name=${now#*$'\t'}
    # Where the number field over the slider shows: the strip above it, as the screen shows it.
    read -r fx fy fw _ < <(extents_of "${ADV_DIALOG_TITLES[$i]}" slider "$name")
    read -r _ wx wy _ _ <<<"$d"
    value=$(slider_value "${ADV_DIALOG_TITLES[$i]}" "$name")
    screenshot "slider-$i"
    for k in 1 2 3; do
      before=$(region_sum "$d" $((fx - wx)) $((fy - wy - 60)) "$fw" 60)
      xdo key Right
      wait_until 10 value_moved "${ADV_DIALOG_TITLES[$i]}" "$name" "$value" ||
        fail "${ADV_DIALOG_TITLES[$i]}: Right arrow $k did not move the slider '$name' (it reads $value)"
      value=$(slider_value "${ADV_DIALOG_TITLES[$i]}" "$name")
      now=$(focused)
      [ "$now" = "slider"$'\t'"$name" ] ||
        fail "${ADV_DIALOG_TITLES[$i]}: after Right arrow $k the keyboard left the slider for '${now//$'\t'/ }'"
      wait_until 5 region_is_not "$d" $((fx - wx)) $((fy - wy - 60)) "$fw" 60 "$before" ||
        fail "${ADV_DIALOG_TITLES[$i]}: the number over the slider did not follow Right arrow $k"
      echo "${ADV_DIALOG_TITLES[$i]}: Right $k: $name reads $value" | tee -a "$JOURNEY_OUT/slider-steps.txt"
    done
    screenshot "slider-$i-moved"
  done
  echo "journey files: $JOURNEY_OUT"
}

# At twice the scale, what the bus says of positions is where things are drawn: the dialog's
# extents are its window's place on the screen, a click at the middle of its OK button's
# extents presses that button, and a field's text lies inside the field.
journey_a11y_scaled() {
  start_display wm
  QT_SCALE_FACTOR=2 TRIVOLAN_DEVICE_FILE="$here/two-scanners.plist" start_app
  local d e wx wy ww wh x y bw bh
  d=$(find_window "Select a Scanner" 40) || fail "no device-select dialog"
  opened "Select a Scanner"
  read -r _ wx wy ww wh <<<"$d"
  e=$(extents_of "Select a Scanner" dialog "Select a Scanner") || exit 1
  read -r x y bw bh <<<"$e"
  echo "window on screen: $wx $wy $ww $wh; its extents: $x $y $bw $bh" | tee "$JOURNEY_OUT/extents.txt"
  [ $((x - wx)) -ge -2 ] && [ $((x - wx)) -le 2 ] && [ $((y - wy)) -ge -2 ] && [ $((y - wy)) -le 2 ] &&
    [ $((bw - ww)) -ge -2 ] && [ $((bw - ww)) -le 2 ] && [ $((bh - wh)) -ge -2 ] && [ $((bh - wh)) -le 2 ] ||
    fail "the dialog's extents ($x $y $bw $bh) are not its place on the screen ($wx $wy $ww $wh)"
  e=$(extents_of "Select a Scanner" "push button" OK) || exit 1
  read -r x y bw bh <<<"$e"
  echo "OK's extents: $x $y $bw $bh" | tee -a "$JOURNEY_OUT/extents.txt"
  [ "$x" -ge "$wx" ] && [ "$y" -ge "$wy" ] && [ $((x + bw)) -le $((wx + ww)) ] && [ $((y + bh)) -le $((wy + wh)) ] ||
    fail "OK's extents ($x $y $bw $bh) lie outside its window ($wx $wy $ww $wh)"
  screenshot scaled-select-scanner
  xdo mousemove $((x + bw / 2)) $((y + bh / 2)) && sleep 0.15 && xdo click 1
  wait_gone "Select a Scanner" 10 || fail "a click at the middle of OK's extents did not press it"
  # The scanner taken, the main window opens (wider than the screen may show at this scale).
  find_main 40 >/dev/null || fail "no main window after OK"
  # A field's text lies where it is drawn too: the box of the file name's text and of its first
  # letter lie inside the field, as tall as the letters drawn at this scale.
  do_a11y Scanner "push button" Preferences... Press
  d=$(find_window Preferences 20) || fail "pressing Preferences opened no dialog"
  read -r _ wx wy ww wh <<<"$d"
  do_a11y Preferences "page tab" Save Press
  local out fx fy fw fh tx ty tw th cx cy cw ch
  for _ in $(seq "$(scaled 40)"); do
    out=$("${READER[@]}" textextents "$app_pid" Preferences text "File name:" 2>>"$JOURNEY_OUT/reader.log") && break
    sleep 0.25
  done
  [ -n "$out" ] || fail "no shown text 'File name:' in the preferences on the accessibility bus"
  { read -r fx fy fw fh; read -r tx ty tw th; read -r cx cy cw ch; } <<<"$out"
  echo "field: $fx $fy $fw $fh; its text: $tx $ty $tw $th; its first letter: $cx $cy $cw $ch" | tee -a "$JOURNEY_OUT/extents.txt"
  screenshot scaled-file-name
  [ "$fx" -ge "$wx" ] && [ "$fy" -ge "$wy" ] && [ $((fx + fw)) -le $((wx + ww)) ] && [ $((fy + fh)) -le $((wy + wh)) ] ||
    fail "the field's extents ($fx $fy $fw $fh) lie outside its window ($wx $wy $ww $wh)"
  for box in "$tx $ty $tw $th" "$cx $cy $cw $ch"; do
    read -r x y bw bh <<<"$box"
    [ "$bw" -gt 0 ] && [ "$x" -ge "$fx" ] && [ "$y" -ge "$fy" ] && [ $((x + bw)) -le $((fx + fw)) ] && [ $((y + bh)) -le $((fy + fh)) ] ||
      fail "the text's box ($box) lies outside its field ($fx $fy $fw $fh)"
  done
  # Letters at twice the scale are at least 20 pixels tall (about 10 at the scale of one), and
  # "IMG" is wider than its first letter.
  [ "$th" -ge 20 ] && [ "$tw" -gt "$cw" ] || fail "the text's box ($tx $ty $tw $th) is not drawn at twice the scale"
  do_a11y Preferences "push button" Cancel Press
  wait_gone Preferences 10 || fail "Cancel left the preferences dialog open"
  echo "journey files: $JOURNEY_OUT"
}

# Sourced by another journey file for its bus, reader and steps: the journeys here are run only
# when called.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0
# page_tab_reads TITLE NAME STATE-TEST: the page tab of that name in the window titled TITLE reads
# so: "selected", "dimmed" (neither enabled nor sensitive: nothing a person could use now) or "lit".
page_tab_reads() {
  read_tree "$1" "$JOURNEY_OUT/page-tab.txt"
  awk -F'\t' -v n="$2" -v want="$3" '$2 == "page tab" && $3 == n {
      s = "," $4 ","
      lit = s ~ /,enabled,/ && s ~ /,sensitive,/
      if ((want == "selected" && s ~ /,selected,/) || (want == "dimmed" && !lit) || (want == "lit" && lit)) ok = 1
    } END { exit !ok }' "$JOURNEY_OUT/page-tab.txt"
}

# scanner_row_chosen N: the scanner list reads its row N (from 0) as the chosen one, and only it.
scanner_row_chosen() {
  read_tree "Select a Scanner" "$JOURNEY_OUT/scanner-rows.txt"
  awk -F'\t' -v n="$1" '$2 == "list item" { if (("," $4 ",") ~ /,selected,/) chosen = chosen " " (i + 0); i++ }
    END { exit chosen != " " n }' "$JOURNEY_OUT/scanner-rows.txt"
}

# A screen reader acts only where a person could, and chooses as a person does: the scanner at the
# start is chosen through the list's own selection (AT-SPI Table's row selection, which is what
# Qt 6.4's bridge carries for a list; Selection where the toolkit offers it); while a scan runs the
# other mode's tab reads dimmed, and a press asked of it anyway (a reader that read it before)
# brings no question over the scan and changes no mode, as a click on it does nothing then.
journey_a11y_busy() {
  start_display wm
  # Both scanners slow enough for a scan that lasts while the reader reads and presses.
  sed 's|<real>0.0002</real>|<real>0.006</real>|' "$here/two-scanners.plist" >"$home/two-slow-scanners.plist"
  TRIVOLAN_DEVICE_FILE="$home/two-slow-scanners.plist" start_app
  find_window "Select a Scanner" 40 >/dev/null || fail "no device-select dialog"
  opened "Select a Scanner"
  wait_until 10 scanner_row_chosen 0 || fail "the scanner list does not read its first row as chosen"
  local status=0
  "${READER[@]}" select "$app_pid" "Select a Scanner" list "*" 1 2>>"$JOURNEY_OUT/reader.log" || status=$?
  [ "$status" -eq 0 ] || fail "the scanner list took no choice from the screen reader (status $status)"
  wait_until 10 scanner_row_chosen 1 || fail "the screen reader's choice of the second scanner did not take"
  screenshot scanner-chosen-by-reader
  do_a11y "Select a Scanner" "push button" OK Press
  wait_gone "Select a Scanner" 20 || fail "OK left the device-select dialog open"
  local w before
  w=$(main_window)
  opened Scanner window
  page_tab_reads Scanner "Advanced Mode" lit || fail "the advanced tab reads dimmed before any scan"
  before=$(preview_picture "$w")
  click_in "$w" "${PREVIEW[@]}"
  wait_preview "$w" "$before" || fail "the preview did not end: $preview_unended"
  click_in "$w" "${SCAN[@]}"
  find_window Pictavo 20 >/dev/null || fail "no progress window"
  wait_until 20 page_tab_reads Scanner "Advanced Mode" dimmed || fail "the advanced tab does not read dimmed while the scan runs"
  local answer
  answer=$("${READER[@]}" force "$app_pid" Scanner "page tab" "Advanced Mode" Press 2>>"$JOURNEY_OUT/reader.log") ||
    fail "the advanced tab was not found to press"
  echo "the advanced tab during the scan: $(tr '\n' ' ' <<<"$answer")" | tee -a "$JOURNEY_OUT/busy.txt"
  [ "$(tail -1 <<<"$answer")" = refused ] || fail "the advanced tab took a press during the scan"
  find_window Pictavo 0 >/dev/null || fail "the scan ended before the press could be checked against it"
  ! find_box Scanner 3 >/dev/null || { screenshot question-over-scan; fail "a question came over the running scan"; }
  page_tab_reads Scanner "Basic Mode" selected || fail "the mode changed under the running scan"
  screenshot tab-pressed-during-scan
  wait_gone Pictavo 180 || fail "the scan did not end"
  find_box Scanner 30 >/dev/null || fail "no save notice after the scan"
  opened Scanner box
  key Return
  box_gone Scanner 10 || fail "Return left the save notice open"
  wait_until 20 page_tab_reads Scanner "Advanced Mode" lit || fail "the advanced tab stays dimmed after the scan"
  page_tab_reads Scanner "Basic Mode" selected || fail "the basic tab is no longer the chosen one after the scan"
  close_now
}

# The message that the preferences' temporary folder is not used (its disk filled before the
# first preview), as a screen reader meets it: an alert with the keyboard, its words read once,
# its OK named and pressed by Return.
journey_a11y_temp_not_used() {
  start_ready_on_a_small_chosen_folder
  fill "$home/chosen"
  preview_now
  find_box Scanner 20 >/dev/null || fail "no message once the preview was over"
  opened Scanner box
  check_tree --active temp-not-used alert
  opens_on "the message" "push button" OK
  alert_reads_once temp-not-used 'cannot be kept' || fail "the message does not read its text once"
  screenshot temp-not-used
  key Return
  box_gone Scanner 10 || fail "Return left the message open"
  close_now
}

# Keys reach a control only where a click would: while a scan runs, the main window given the
# keyboard back by a click on its title, the mode tabs keep the focus they had but read dimmed,
# and Right on them asks nothing over the scan and changes no mode, as a click on them does
# nothing then; the progress window's Escape still cancels, and once the scan is over the same key
# on the tabs asks about the other mode again.
journey_a11y_keys_busy() {
  start_display wm
  # A scan that lasts while the keys are pressed and read; it is cancelled.
  sed 's|<real>0.006</real>|<real>0.03</real>|' "$here/slow-scanner.plist" >"$home/slower-scanner.plist"
  TRIVOLAN_DEVICE_FILE="$home/slower-scanner.plist" start_app
  local w p before
  w=$(main_window)
  opened Scanner window
  before=$(preview_picture "$w")
  click_in "$w" "${PREVIEW[@]}"
  wait_preview "$w" "$before" || fail "the preview did not end: $preview_unended"
  tab_to_named "Basic Mode" >/dev/null || fail "Tab did not reach the mode tabs ($(focused))"
  click_in "$w" "${SCAN[@]}"
  p=$(find_window Pictavo 20) || fail "no progress window"
  click_title "$w"
  opened Scanner window
  wait_until 10 has_focus "page tab" "Basic Mode" || fail "the mode tabs lost the keyboard ($(focused))"
  wait_until 20 page_tab_reads Scanner "Advanced Mode" dimmed || fail "the advanced tab does not read dimmed while the scan runs"
  page_tab_reads Scanner "Basic Mode" dimmed || fail "the basic tab does not read dimmed while the scan runs"
  cp "$JOURNEY_OUT/page-tab.txt" "$JOURNEY_OUT/tabs-during-scan.txt"
  key Right
  find_window Pictavo 0 >/dev/null || fail "the scan ended before the key could be checked against it"
  ! find_box Scanner 3 >/dev/null || { screenshot question-over-scan; fail "Right on the mode tabs brought a question over the running scan"; }
  page_tab_reads Scanner "Basic Mode" selected || fail "Right on the mode tabs changed the mode under the running scan"
  has_focus "page tab" "Basic Mode" || fail "the mode tabs lost the keyboard to Right ($(focused))"
  screenshot right-during-scan
  click_title "$p"
  opened Pictavo
  key Escape
  wait_gone Pictavo 20 || fail "Escape left the progress window open"
  if find_box Scanner 2 >/dev/null; then key Return; box_gone Scanner 10 || fail "Return left the box after the cancel open"; fi
  opened Scanner window
  wait_until 20 page_tab_reads Scanner "Advanced Mode" lit || fail "the advanced tab stays dimmed after the scan"
  has_focus "page tab" "Basic Mode" || fail "the mode tabs lost the keyboard after the scan ($(focused))"
  key Right
  find_box Scanner 10 >/dev/null || fail "Right on the mode tabs asked nothing once the scan was over"
  key Escape
  box_gone Scanner 10 || fail "Escape left the question about the other mode open"
  page_tab_reads Scanner "Basic Mode" selected || fail "Escape on the question changed the mode"
  close_now
}

case "$JOURNEY" in
  a11y_tree) journey_a11y_tree ;;
  a11y_temp_not_used) journey_a11y_temp_not_used ;;
  a11y_scaled) journey_a11y_scaled ;;
  a11y_keyboard) journey_a11y_keyboard ;;
  a11y_progress) journey_a11y_progress ;;
  a11y_prefix) journey_a11y_prefix ;;
  a11y_scanner_tab) journey_a11y_scanner_tab ;;
  a11y_sliders) journey_a11y_sliders ;;
  a11y_busy) journey_a11y_busy ;;
  a11y_keys_busy) journey_a11y_keys_busy ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
