#!/usr/bin/env bash
# Desktop journeys of a screen reader reaching the program started without a session bus's
# address (from sudo, su, ssh -X or a launcher that cleaned the environment), on the screen-reader
# journeys' own bus, with their reader and steps.
# Usage: journeys-reader-reach.sh NAME [WM]   (NAME: reader_without_session_bus or
# reader_bus_silent; WM openbox,
# icewm or fluxbox, openbox when not given)
# Environment: TRIVOLAN_BIN (the program), JOURNEY_OUT (screenshots and the trees read).
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journeys-accessibility.sh
. "$here/journeys-accessibility.sh"

eval "$(grep -E '^HELP_BUTTON=' "$here/journeys.sh")"
[ -n "${HELP_BUTTON[*]:-}" ] || fail "the journeys' points were not found in journeys.sh"

NOT_REACHED="a screen reader cannot reach the program"

# start_without_session_bus: the program started as from sudo or ssh -X: no session bus's address,
# none at its runtime folder; its browser the recording stand-in, which notes its environment.
start_without_session_bus() {
  local session=$DBUS_SESSION_BUS_ADDRESS
  unset DBUS_SESSION_BUS_ADDRESS
  JOURNEY_BROWSER_LOG="$home/browser.log" JOURNEY_BROWSER_ENV="$home/browser.env" \
    TRIVOLAN_BROWSER="$here/record-browser.sh" start_app
  export DBUS_SESSION_BUS_ADDRESS=$session
}

# The desktop's accessibility bus published on the display's root window, as the desktop publishes
# it: the program hands it to the windows' toolkit and is in the registry, its main window's
# controls read by their names, and says nothing of a screen reader not reaching it. The programs
# it starts get the environment as it was given. With a bus published that cannot be reached, the
# program says in one line that no screen reader reaches it; with none published (no reader can
# be there), it says nothing.
journey_reader_without_session_bus() {
  start_display wm
  local address w
  address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress) ||
    fail "the accessibility bus gave no address"
  read -r address <<<"$address"
  xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$address" || fail "the accessibility bus could not be published"
  start_without_session_bus
  w=$(main_window)
  opened Scanner window
  check_tree Scanner basic-tab frame
  tree_has basic-tab "push button" Preview || fail "the main window read without a session bus has no Preview"
  tree_has basic-tab "combo box" "Select Source" any || fail "the source pop-up read without a session bus has no name or value"
  ! grep -q "$NOT_REACHED" "$app_log" ||
    fail "the program said no screen reader reaches it, where one did: $(grep "$NOT_REACHED" "$app_log")"
  screenshot started
  click_in "$w" "${HELP_BUTTON[@]}"
  wait_until 10 test -s "$home/browser.env" || fail "Help started no browser"
  grep -q '^DBUS_SESSION_BUS_ADDRESS=' "$home/browser.env" &&
    fail "the browser was given a session bus's address the program was not: $(grep '^DBUS_SESSION_BUS_ADDRESS=' "$home/browser.env")"
  grep -q '^AT_SPI_BUS_ADDRESS=' "$home/browser.env" &&
    fail "the browser was given the accessibility bus's address the program set for itself"
  close_now
  # A bus published that is gone (the desktop's session ended, its display kept): one line says
  # so, and the program runs on; then nothing published: nothing said.
  local dead="unix:path=$home/tmp/no-bus-here"
  xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$dead" || fail "the stale bus could not be published"
  start_without_session_bus
  main_window >/dev/null
  load_scaled 10
  wait_until "$scaled_seconds" grep -qF "the accessibility bus the display publishes ($dead) cannot be reached" "$app_log" ||
    fail "no line said that the published bus could not be reached: $(tail -n 5 "$app_log" | tr '\n' ' ')"
  [ "$(grep -c "$NOT_REACHED" "$app_log")" -eq 1 ] ||
    fail "not one line said that no screen reader reaches the program: $(tail -n 5 "$app_log" | tr '\n' ' ')"
  close_now
  xprop -root -remove AT_SPI_BUS
  start_without_session_bus
  main_window >/dev/null
  close_now
  ! grep -q "$NOT_REACHED" "$app_log" ||
    fail "a start where no bus is published said no screen reader reaches it: $(grep "$NOT_REACHED" "$app_log")"
}

# The session bus given, a screen reader on, and the desktop's accessibility bus stopped (it
# accepts connections and never answers): the window shows all the same, after the bus's own
# bound, and one line says no screen reader reaches the program.
journey_reader_bus_silent() {
  start_display wm
  local address launcher daemon
  address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress) ||
    fail "the accessibility bus gave no address"
  read -r address <<<"$address"
  launcher=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.Bus) || fail "the bus launcher was not found"
  launcher=${launcher##* }
  daemon=$(pgrep -P "$launcher" | head -n 1)
  [ -n "$daemon" ] || fail "the accessibility bus's daemon was not found"
  kill -STOP "$daemon"
  # Going on again whatever becomes of the journey.
  (sleep 120; kill -CONT "$daemon" 2>/dev/null) &
  start_app
  main_window >/dev/null
  kill -CONT "$daemon"
  load_scaled 10
  wait_until "$scaled_seconds" grep -qF "the accessibility bus the session bus names ($address) did not answer within" "$app_log" ||
    fail "no line said that the accessibility bus did not answer: $(tail -n 5 "$app_log" | tr '\n' ' ')"
  [ "$(grep -c "$NOT_REACHED" "$app_log")" -eq 1 ] ||
    fail "not one line said that no screen reader reaches the program: $(tail -n 5 "$app_log" | tr '\n' ' ')"
  screenshot shown
  close_now
}

case "$JOURNEY" in
  reader_without_session_bus) journey_reader_without_session_bus ;;
  reader_bus_silent) journey_reader_bus_silent ;;
  *) fail "no journey named $JOURNEY" ;;
esac
echo "journey $JOURNEY passed"
