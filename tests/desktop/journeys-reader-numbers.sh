#!/usr/bin/env bash
# Desktop journeys of numbers a screen reader sets into the advanced tab's number fields: each is
# taken or refused as the same number typed there and committed would be, wherever the keyboard
# is. On the screen-reader journeys' own bus, with their reader and steps.
# Usage: journeys-reader-numbers.sh NAME [WM]   (NAME: reader_numbers; WM openbox, icewm or
# fluxbox, openbox when not given)
# Environment: TRIVOLAN_BIN (the program), JOURNEY_OUT (screenshots and the trees read).
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journeys-accessibility.sh
. "$here/journeys-accessibility.sh"

# value_of TITLE ROLE NAME: the text the reader reads out of that element of the window.
value_of() { "${READER[@]}" text "$app_pid" "$1" "$2" "$3" 2>>"$JOURNEY_OUT/reader.log"; }
value_is() { [ "$(value_of "$1" "$2" "$3")" = "$4" ]; }
# read_value TITLE ROLE NAME: sets value to the same text, asked again for some seconds while the
# reader finds no such element or reads nothing; the journey fails when it never does.
value=""
reads_value() { value=$(value_of "$1" "$2" "$3") && [ -n "$value" ]; }
read_value() { wait_until 10 reads_value "$@" || fail "'$3' in '$1' reads nothing"; }

# data_size: the data size the advanced tab shows (the label after "Data Size :").
data_size() {
  read_tree Scanner "$JOURNEY_OUT/data-size.txt"
  awk -F'\t' '$4 ~ /showing/ && $2 == "label" { if (next_one) { print $3; exit } if ($3 == "Data Size :") next_one = 1 }' \
    "$JOURNEY_OUT/data-size.txt"
}

# value_near TITLE ROLE NAME NUMBER: it reads a number within 2 % of NUMBER (a size the output
# takes through a whole per cent of the scan area).
value_near() {
  awk -v a="$(value_of "$1" "$2" "$3")" -v b="$4" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a != "" && d <= b * 0.02) }'
}

# times_factor TEXT FACTOR: TEXT times FACTOR, with as many decimals as TEXT has.
times_factor() {
  awk -v t="$1" -v f="$2" 'BEGIN { d = index(t, ".") ? length(t) - index(t, ".") : 0; printf "%.*f", d, t * f }'
}

# message_after SHOT WHAT: the one message a step brought (a box over the main window) is read
# (its words in message-SHOT.txt), answered by Return, and no second one follows.
message_after() {
  find_box Scanner 30 >/dev/null || fail "no message $2"
  opened Scanner box
  screenshot "$1"
  read_tree --active "$JOURNEY_OUT/tree-$1.txt"
  awk -F'\t' '$1 == 0 && $2 == "alert" { ok = 1 } END { exit !ok }' "$JOURNEY_OUT/tree-$1.txt" ||
    fail "the message $2 is not read as an alert"
  awk -F'\t' '$2 == "label" && $4 ~ /showing/ { print $3 }' "$JOURNEY_OUT/tree-$1.txt" >"$JOURNEY_OUT/message-$1.txt"
  key Return
  box_gone Scanner 10 || fail "Return left the message $2 open"
  ! find_box Scanner 3 >/dev/null || { screenshot "$1-second"; fail "a second message $2"; }
  opened Scanner window
}

# no_message WHAT: no message comes.
no_message() {
  ! find_box Scanner 3 >/dev/null || { screenshot no-message; fail "a message $1"; }
}

# keyboard_to WHERE FIELD: the screen reader gives the keyboard to the field itself ("field") or
# to the Scan information button ("elsewhere").
keyboard_to() {
  if [ "$1" = field ]; then
    do_a11y Scanner text "$2" focus
    wait_until 20 has_focus text "$2" || fail "the reader's focus did not give '$2' the keyboard"
  else
    do_a11y Scanner "push button" "Scan information" focus
    wait_until 20 has_focus "push button" "Scan information" || fail "the reader's focus did not give 'Scan information' the keyboard"
  fi
}

# One number field of the advanced tab: FIELD NAME, TWO NUMBERS IN RANGE (xFACTOR: that factor
# of the shown value), A NUMBER OUT OF RANGE, and "near" where the field shows a number in range
# as the nearest it can take. The number out of range typed and left by Tab gives
# one message and the field back; set by the screen reader, with the keyboard elsewhere and in the
# field, a number in range is taken without a word and the one out of range gives that same
# message once, the field and the data size staying at the value in effect.
reader_field() {
  local name=$1 in1=$2 in2=$3 out=$4 exact=${5:-exact} tag=${1//[^A-Za-z]/} before size where shown in
  read_value Scanner text "$name"
  before=$value
  size=$(data_size)
  # Typed, as the reference.
  keyboard_to field "$name"
  key ctrl+a
  xdotool type --delay 60 "$out"
  key Tab
  message_after "$tag-typed" "after $out typed into '$name'"
  value_is Scanner text "$name" "$before" || fail "after the typed $out '$name' reads '$(value_of Scanner text "$name")', not $before"
  for where in elsewhere field; do
    in=$in1
    [ "$where" = field ] && in=$in2
    case "$in" in x*) read_value Scanner text "$name" && in=$(times_factor "$value" "${in#x}") ;; esac
    keyboard_to "$where" "$name"
    do_a11y Scanner text "$name" text "$in"
    no_message "after $in set into '$name' (keyboard $where)"
    if [ "$exact" = exact ]; then
      wait_until 10 value_is Scanner text "$name" "$in" ||
        fail "after $in set into '$name' (keyboard $where) it reads '$(value_of Scanner text "$name")'"
    else
      wait_until 10 value_near Scanner text "$name" "$in" ||
        fail "after $in set into '$name' (keyboard $where) it reads '$(value_of Scanner text "$name")'"
    fi
    read_value Scanner text "$name"
    shown=$value
    size=$(data_size)
    do_a11y Scanner text "$name" text "$out"
    message_after "$tag-$where" "after $out set into '$name' (keyboard $where)"
    cmp -s "$JOURNEY_OUT/message-$tag-typed.txt" "$JOURNEY_OUT/message-$tag-$where.txt" ||
      fail "'$name': the reader's $out (keyboard $where) is told '$(cat "$JOURNEY_OUT/message-$tag-$where.txt")', typed '$(cat "$JOURNEY_OUT/message-$tag-typed.txt")'"
    wait_until 10 value_is Scanner text "$name" "$shown" ||
      fail "after $out set into '$name' (keyboard $where) it reads '$(value_of Scanner text "$name")', not $shown"
    [ "$(data_size)" = "$size" ] || fail "after $out was refused in '$name' the data size reads '$(data_size)', not '$size'"
    # The keyboard stays where the user had it.
    if [ "$where" = field ]; then
      wait_until 10 has_focus text "$name" || fail "the keyboard left '$name' after the message"
    else
      wait_until 10 has_focus "push button" "Scan information" || fail "the keyboard left 'Scan information' after the message"
    fi
    echo "$name, keyboard $where: $in taken; $out refused with '$(tr '\n' ' ' <"$JOURNEY_OUT/message-$tag-$where.txt")'" |
      tee -a "$JOURNEY_OUT/numbers.txt"
  done
}

journey_reader_numbers() {
  start_display wm
  start_app
  local w
  w=$(main_window)
  click_in "$w" "${ADVANCED_TAB[@]}"
  find_box Scanner 10 >/dev/null || fail "no question on the way to the advanced tab"
  opened Scanner box
  key Return
  box_gone Scanner 10 || fail "Return left the question open"
  opened Scanner window
  screenshot advanced
  reader_field "Width of the scan area" x0.5 x0.8 99999
  reader_field "Height of the scan area" x0.5 x0.8 99999
  reader_field "Width of the output" x0.8 x0.9 99999 near
  reader_field "Height of the output" x0.8 x0.9 99999 near
  reader_field "Magnification of the output" 150 120 99999
  # Its stepper set to a value through AT-SPI's Value, the keyboard elsewhere: taken without a
  # word, the field showing it.
  keyboard_to elsewhere
  do_a11y Scanner "spin button" "Magnification of the output" value 130
  no_message "after the magnification's stepper was set to 130"
  wait_until 10 value_is Scanner text "Magnification of the output" 130 ||
    fail "after the stepper was set to 130 the magnification reads '$(value_of Scanner text "Magnification of the output")'"
  # 9600: below 19200 dpi, but past what the scanner gives (4800 dpi).
  reader_field "Resolution :" 150 200 9600
  grep -qx 'Enter a resolution from 25 to 4800 dpi.' "$JOURNEY_OUT/message-Resolution-typed.txt" ||
    fail "9600 dpi typed is told '$(tr '\n' ' ' <"$JOURNEY_OUT/message-Resolution-typed.txt")', not the scanner's 4800"
  # A scan now is made at the resolution in effect, the one the field shows.
  local res
  res=$(value_of Scanner text "Resolution :")
  do_a11y Scanner "push button" Scan Press
  wait_files 1 'IMG_*' 120
  find_box Scanner 60 >/dev/null || fail "no save notice after the scan"
  screenshot save-notice
  key Return
  box_gone Scanner 10 || fail "Return left the save notice open"
  local file dpi
  file=$(find "$home/pictures" -maxdepth 1 -name 'IMG_*' | head -1)
  dpi=$(identify -units PixelsPerInch -format '%x' "$file" 2>/dev/null | cut -d' ' -f1)
  [ "${dpi%.*}" = "$res" ] || fail "the scan was saved at '$dpi' dpi, the field showing $res"
  echo "scan saved at $dpi dpi, the field showing $res" | tee -a "$JOURNEY_OUT/numbers.txt"
  echo "journey files: $JOURNEY_OUT"
}

case "$JOURNEY" in
  reader_numbers) journey_reader_numbers ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
