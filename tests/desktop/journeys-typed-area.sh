#!/usr/bin/env bash
# Desktop journeys of a scan area typed by size on SANE's test device: the sizes typed into the
# advanced tab's fields in millimetres, the saved file read from outside, against scanimage's
# reading of the same typed numbers.
# Usage: journeys-typed-area.sh NAME [WM]   (NAME as listed at the end; WM openbox when not given)
# Environment: TRIVOLAN_BIN (the program), JOURNEY_OUT (screenshots), TRIVOLAN_RESOURCE_DIR (optional).
JOURNEY=$1
JOURNEY_WM=${2:-openbox}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journey-lib.sh
. "$here/journey-lib.sh"

# The advanced tab's fields, from the main window's client area's top-left.
ADV_RESOLUTION_FIELD=(1379 228)
ADV_WIDTH_FIELD=(1244 175)
ADV_HEIGHT_FIELD=(1366 175)

# sane_test_device CONF: SANE's test device alone, with CONF's lines added to its configuration.
sane_test_device() {
  mkdir -p "$home/sane"
  echo test >"$home/sane/dll.conf"
  printf 'number_of_devices 1\ntest-picture "Color pattern"\n%b' "$1" >"$home/sane/test.conf"
}

# type_into WINDOW-LINE X Y TEXT: the field's text replaced by TEXT, the typing ended with Tab.
type_into() {
  click_in "$1" "$2" "$3"
  key ctrl+a
  xdotool type --delay 80 "$4"
  key Tab
}

# scanimage_size RES LEFT TOP WIDTH HEIGHT: "width height" scanimage reads of that area (mm) of the
# same device. Its run now and then hangs at its exit: ended and run again.
scanimage_size() {
  local pnm="$home/scanimage.pnm" size=""
  for _ in 1 2 3; do
    rm -f "$pnm"
    SANE_CONFIG_DIR="$home/sane" timeout -k 5 30 scanimage -d test:0 --mode Color --depth 8 --resolution "$1" \
      -l "$2" -t "$3" -x "$4" -y "$5" --format=pnm >"$pnm" 2>/dev/null || true
    size=$(identify -format '%w %h' "$pnm" 2>/dev/null) && [ -n "$size" ] && break
  done
  [ -n "$size" ] || fail "scanimage read nothing of $4 x $5 mm at $1 dpi"
  echo "$size"
}

# scan_typed WIDTH HEIGHT N: the sizes typed (mm), Scan, the notice answered; the Nth saved file's
# size, read from outside, is scanimage's for the same numbers at 75 dpi from the corner.
scan_typed() {
  local w; w=$(main_window)
  type_into "$w" "${ADV_WIDTH_FIELD[@]}" "$1"
  type_into "$w" "${ADV_HEIGHT_FIELD[@]}" "$2"
  screenshot "typed-$1x$2"
  click_in "$w" "${ADV_SCAN[@]}"
  wait_files "$3" 'IMG_*' 60
  local notice
  notice=$(find_box Scanner 30) || fail "no save notice after the scan of $1 x $2 mm"
  click_bottom "$notice" "${NOTICE_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "the save notice stayed after OK"
  local file got expected
  file=$(find "$home/pictures" -maxdepth 1 -name 'IMG_*' -newer "$home/sane/test.conf" -printf '%T@ %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
  got=$(identify -format '%w %h' "$file") || fail "the saved $file cannot be read"
  expected=$(scanimage_size 75 0 0 "$1" "$2")
  echo "typed $1 x $2 mm at 75 dpi: saved $got, scanimage $expected" >&2
  [ "$got" = "$expected" ] || fail "typed $1 x $2 mm at 75 dpi: the file is $got pixels, scanimage reads $expected"
}

# journey_typed CONF: the program on the test device (CONF added), the advanced tab, a preview,
# 75 dpi typed, then two sizes of part pixels typed and scanned.
journey_typed() {
  sane_test_device "$1"
  start_display wm
  start_app
  local w q
  w=$(main_window)
  click_in "$w" "${ADVANCED_TAB[@]}"
  q=$(find_box Scanner 10) || fail "no question on the change of mode"
  click_bottom "$q" "${QUESTION_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "the question stayed after OK"
  opened Scanner window
  w=$(main_window)
  local before; before=$(preview_picture "$w")
  click_in "$w" "${ADV_PREVIEW[@]}"
  wait_preview "$w" "$before" || fail "the preview did not end: $preview_unended"
  type_into "$w" "${ADV_RESOLUTION_FIELD[@]}" 75
  # 180.4 by 129.6 pixels; then 181.6 by 128.4 (62 by 44 mm in the device's steps of a millimetre).
  scan_typed 61.1 43.9 1
  scan_typed 61.5 43.5 2
  click_bottom "$(main_window)" "${CLOSE_FROM_BOTTOM[@]}"
  wait_app_end 20
}

case "$JOURNEY" in
  typed_area_steps) journey_typed "" ;;
  typed_area_no_steps) journey_typed 'geometry_quant 0.0\n' ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
