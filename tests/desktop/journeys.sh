#!/usr/bin/env bash
# Desktop journeys: the real program on its own X server, used through the X server only.
# Usage: journeys.sh NAME [WM]   (NAME as listed at the end; WM openbox, icewm, fluxbox or xfwm4, openbox when
# not given, for the journeys that run under a window manager)
# Environment: TRIVOLAN_BIN (the program), JOURNEY_OUT (screenshots), TRIVOLAN_RESOURCE_DIR (optional).
JOURNEY=$1
JOURNEY_WM=${2:-openbox}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journey-lib.sh
. "$here/journey-lib.sh"

# More points within the basic tab of the main window (journey-lib.sh has Preview, Scan, Close,
# the tab itself and the notice's OK): from the client area's top-left.
PREFS_FROM_BOTTOM=(1271 28)
ADVANCED_TAB=(1400 11)
ADVANCED_TAB_EDGE=(1340 5)
BASIC_TAB_EDGE=(1238 5)
# The advanced tab.
ADV_PREVIEW=(1267 1051)
ADV_SCAN=(1425 1051)
ADV_DIALOG_BUTTONS=("1204 959" "1241 959" "1279 959" "1318 959" "1204 986")
ADV_DIALOG_TITLES=("Color Balance" "Brightness/Contrast" "Histogram" "Tone Curve" "Final Review")
DIALOG_CLOSE_FROM_BOTTOM=(176 19)
BRIGHTNESS_KNOB=(123 94)
BRIGHTNESS_FIELD=(172 38 48 22)
HELP_BUTTON=(343 24)
INFO_BUTTON=(302 24)
ADV_PREFS_FROM_BOTTOM=(1254 28)
FAVORITES_POPUP=(1429 44)
OUTPUT_SIZE_POPUP=(1377 255)
OUTPUT_SIZE_EDIT_ITEM=(1347 581)  # "Add/Delete..." in its menu, opened on "Flexible"
# The output-size dialog.
OS_NAME=(116 54)
OS_WIDTH=(150 88)
OS_HEIGHT=(150 117)
OS_ADD_FROM_BOTTOM=(64 91)
OS_SAVE_FROM_BOTTOM=(289 28)
# The favourites dialog, from its bottom edge.
FAV_NAME_FROM_BOTTOM=(115 229)
FAV_ADD_FROM_BOTTOM=(62 190)
FAV_DELETE_FROM_BOTTOM=(162 190)
FAV_SAVE_FROM_BOTTOM=(287 26)
FAV_FIRST_ROW=(300 54)
IMAGE_TYPE_POPUP=(1417 148)
IMAGE_TYPE_VALUE=(1385 140 90 16)
# The preferences dialog (its Save tab) and the folder chooser.
PREFS_SAVE_TAB=(323 11)
PREFS_FORMAT=(216 185)
PREFS_FORMAT_TIFF=(178 233)
PREFS_BROWSE=(295 131)
PREFS_OK_FROM_BOTTOM=(311 27)
PREFS_CANCEL_FROM_BOTTOM=(222 27)
CHOOSER_FIRST_ROW=(100 58)
CHOOSER_OPEN_FROM_BOTTOM=(469 29)
# The device-select dialog and the progress window.
SECOND_SCANNER_ROW=(87 42)
SELECT_OK_FROM_BOTTOM=(393 59)
PROGRESS_CANCEL_TOP=119  # centred across the window
QUESTION_OK_FROM_BOTTOM=(330 21)
COLOR_PATTERN=(1395 461)  # "Color Pattern..." in the basic tab, enabled after a preview
COLOR_PATTERN_LOOK=(1355 452 80 18)  # its label, grey while the controls are held
SOURCE_POPUP=(1376 81)    # "Select Source" and the name it shows
SOURCE_VALUE=(1285 73 90 16)
# Whole controls of the basic tab (x y width height from the client area's top-left), for the
# focus ring.
PREVIEW_BOX=(1277 124 206 38)
SCAN_BOX=(1277 511 206 38)
PREFS_BOX=(1192 1078 156 28)
CLOSE_BOX=(1350 1078 156 28)
TABS_BOX=(1230 0 290 24)
SOURCE_BOX=(1274 66 206 31)
DESTINATION_BOX=(1274 185 206 31)
OUTPUT_SIZE_BOX=(1274 240 206 31)
RESTORE_FADED_BOX=(1310 360 150 22)
# The advanced tab's: one control of each group, then the buttons at the bottom.
ADV_FAVORITES_BOX=(1350 31 162 26)
ADV_SOURCE_BOX=(1337 84 172 26)
ADV_RESOLUTION_BOX=(1339 216 84 26)
ADV_PERCENT_BOX=(1396 269 44 24)
ADV_UNSHARP_BOX=(1341 396 148 27)
ADV_COLOR_BALANCE_BOX=(1191 946 28 26)
ADV_PREVIEW_BOX=(1191 1033 156 38)
ADV_SCAN_BOX=(1350 1033 156 38)
ADV_PREFS_BOX=(1192 1076 160 30)
ADV_CLOSE_BOX=(1350 1076 160 30)
# The preferences dialog's tabs, its three groups of the Preview tab, Cancel and OK.
PREFS_TABS_BOX=(8 0 350 24)
PREFS_GROUP1_BOX=(33 66 180 66)
PREFS_GROUP2_BOX=(33 170 190 66)
PREFS_GROUP3_BOX=(33 274 80 66)
PREFS_CANCEL_BOX=(179 503 89 32)
PREFS_OK_BOX=(266 503 90 32)

# tab_selected WINDOW-LINE X Y: the tab with that point (beside its title) is the selected one (drawn in the selection's blue).
tab_selected() {
  local x y
  read -r _ x y _ _ <<<"$1"
  local rgb
  rgb=$(pixel $((x + $2)) $((y + $3)))
  read -r r g b <<<"$rgb"
  [ "$b" -gt $((r + 15)) ]
}


# preview [X Y]: a click on Preview (of the basic tab, or at X Y), and the preview waited for.
preview() {
  local w before; w=$(main_window)
  before=$(preview_picture "$w")
  # shellcheck disable=SC2086
  click_in "$w" ${1:-${PREVIEW[*]}}
  wait_preview "$w" "$before" || fail "the preview did not end: $preview_unended"
  screenshot preview
}

scan_and_answer_notice() {
  local n=$1 how=${2:-click} at=${3:-${SCAN[*]}}
  local w; w=$(main_window)
  # shellcheck disable=SC2086
  click_in "$w" $at
  wait_files "$n" 'IMG_*' 60
  # The notice: the box over the main window (titled as it) once the file is there.
  local notice main
  main=$(cut -d' ' -f1 <<<"$w")
  notice=$(find_box Scanner 30) || fail "no save notice after scan $n"
  screenshot "save-notice-$n"
  if [ "$how" = key ]; then key Return; else click_bottom "$notice" "${NOTICE_OK_FROM_BOTTOM[@]}"; fi
  box_gone Scanner 10 || fail "the save notice stayed after OK"
  screenshot "after-notice-$n"
}

close_main() {
  close_now
  [ -s "$home/config/trivolan/InitSetting.xml" ] || fail "no InitSetting.xml after close"
  [ -s "$home/config/trivolan/Preference.xml" ] || fail "no Preference.xml after close"
}


# The journeys, by concern.
# shellcheck source=journeys-scanning.sh
. "$here/journeys-scanning.sh"
# shellcheck source=journeys-beside.sh
. "$here/journeys-beside.sh"
# shellcheck source=journeys-keyboard.sh
. "$here/journeys-keyboard.sh"

# Sourced by another journey file for its steps: the journeys here are run only when called.
[ "${BASH_SOURCE[0]}" = "$0" ] || return 0
case "$JOURNEY" in
  save_notice) journey_save_notice wm ;;
  save_notice_no_wm) journey_save_notice none ;;
  save_notice_sane) journey_save_notice_sane ;;
  reopen) journey_reopen ;;
  advanced) journey_advanced ;;
  two_scanners) journey_two_scanners ;;
  cancel) journey_cancel ;;
  close_while_scanning) journey_close_while_scanning ;;
  close_during_notice) journey_close_during_notice ;;
  help) journey_help ;;
  preferences) journey_preferences ;;
  information) journey_information ;;
  favorites) journey_favorites ;;
  output_size) journey_output_size ;;
  beside_other) journey_beside_other ;;
  drag) journey_drag ;;
  wm_close) journey_wm_close ;;
  wm_close_progress) journey_wm_close_progress ;;
  progress_detail) journey_progress_detail ;;
  minimise) journey_minimise ;;
  second_start) journey_second_start ;;
  keyboard) journey_keyboard ;;
  keyboard_order) journey_keyboard_order ;;
  keyboard_two_scanners) journey_keyboard_two_scanners ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
