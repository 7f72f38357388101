#!/usr/bin/env bash
# The harness's own check of the journeys' eyes and hands (journey_look serve, through look and
# xdo in journey-lib.sh): looks are answered in the shell, in a command substitution and in a
# pipeline; keys and clicks reach a window on the X server as a keyboard's and a mouse's would; a
# key no key of the keyboard gives is handed to xdotool instead; an answer left by a caller that
# gave up is passed over; a wait ends when its time is up; a window is found by its title and its
# kind, and the window with the keys is told; and once the server is gone, looks
# are answered by a process of their own.
# Usage: look-answers.sh   Environment: as journeys.sh.
JOURNEY=look_answers
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=journey-lib.sh
. "$here/journey-lib.sh"
set +e
failures=0
wrong() { echo "WRONG: $*"; failures=$((failures + 1)); }

start_display none
[ -n "$look_pid" ] && kill -0 "$look_pid" || fail "no journey_look serving the display"

# A window that writes down what it gets, under the pointer.
xev -geometry 300x200+0+0 >"$home/xev.log" 2>&1 &
helper_pids+=($!)
wait_until 20 grep -q MapNotify "$home/xev.log" || fail "the event window did not come"

out=$(look pixel 150 100); status=$?
[ "$status" -eq 0 ] && [[ "$out" =~ ^[0-9]+\ [0-9]+\ [0-9]+$ ]] || wrong "pixel answered '$out' (status $status)"
out=$(look sum 0 0 4 4 | cat)
[[ "$out" =~ ^[0-9a-f]{16}$ ]] || wrong "a look in a pipeline answered '$out'"
look sum 0 0 4 4 10 10 4 4 >"$home/sums"
[ "$(wc -l <"$home/sums")" -eq 2 ] || wrong "two boxes gave $(wc -l <"$home/sums") lines"
look sum 0 0; status=$?
[ "$status" -eq 2 ] || wrong "a bad call ended with status $status, not 2"

# What a caller that gave up left on the pipe is not taken for the next answer.
printf 'gave.up\tpixel\t1\t1\n' >&"$look_in"
out=$(look sum 0 0 4 4)
[[ "$out" =~ ^[0-9a-f]{16}$ ]] || wrong "the answer after one given up was '$out'"

started=$SECONDS
look find "$$" "no such window" any 1; status=$?
[ "$status" -eq 1 ] && [ $((SECONDS - started)) -le 5 ] ||
  wrong "a find for no window ended with status $status after $((SECONDS - started)) s"
look find "$$" "no such window" wide 1; status=$?
[ "$status" -eq 2 ] || wrong "a find for a kind of window that is none ended with status $status, not 2"

# The event window, marked as this shell's: found by its title and its kind (a window of its own,
# standing over none), and given the keys.
xev_id=$(xdotool search --name '^Event Tester$' | head -1)
[ -n "$xev_id" ] && xprop -id "$xev_id" -f _NET_WM_PID 32c -set _NET_WM_PID "$$" || wrong "the event window could not be marked"
for kind in window any; do
  out=$(look find "$$" "Event Tester" "$kind" 5) && [ "${out%% *}" = "$xev_id" ] ||
    wrong "a find for the event window as '$kind' answered '$out'"
done
look find "$$" "Event Tester" box 0 >/dev/null && wrong "the event window was taken for one that stands over another"
look gone "$$" "Event Tester" box 1 || wrong "a wait for no box titled as the event window did not end at once"
xdotool windowfocus --sync "$xev_id" 2>/dev/null
out=$(look keyboard "$$" "Event Tester" window 5) && [ "$out" = "$xev_id" ] ||
  wrong "a wait for the keys in the event window answered '$out'"
look keyboard "$$" "Event Tester" box 1 >/dev/null && wrong "the keys were said to be in a box"
# Made to stand over the root window (WM_TRANSIENT_FOR, which xprop can set only with another
# type): now a box, and no longer a window of its own.
/usr/bin/python3 - "$xev_id" <<'PY' || wrong "the event window could not be made to stand over another"
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = ctypes.c_ulong
display = ctypes.c_void_p(x.XOpenDisplay(None))
if not display:
    sys.exit(1)
x.XSetTransientForHint(display, ctypes.c_ulong(int(sys.argv[1])), ctypes.c_ulong(x.XDefaultRootWindow(display)))
x.XSync(display, 0)
x.XCloseDisplay(display)
PY
out=$(look find "$$" "Event Tester" box 5) && [ "${out%% *}" = "$xev_id" ] ||
  wrong "a find for the event window standing over another, as 'box', answered '$out'"
look find "$$" "Event Tester" window 0 >/dev/null && wrong "the event window standing over another was taken for a window of its own"
out=$(look keyboard "$$" "Event Tester" box 5) && [ "$out" = "$xev_id" ] ||
  wrong "a wait for the keys in the event window as a box answered '$out'"

xdo mousemove 150 100 && xdo click 1 && xdo key shift+Tab ctrl+a A || wrong "keys or a click were not sent"
# A key that no key of the keyboard gives goes to xdotool (which maps one for it for a moment:
# a race with the reading window, so a stand-in answers here and says what it was asked).
xdotool() { echo "$*" >"$home/xdotool-asked"; }
xdo key EuroSign || wrong "xdo key EuroSign failed"
unset -f xdotool
[ "$(cat "$home/xdotool-asked" 2>/dev/null)" = "key EuroSign" ] || wrong "a key the keyboard lacks did not go to xdotool"
grep -q "button 1," "$home/xev.log" || wrong "no press of button 1 came"
for keysym in ISO_Left_Tab Control_L a A Shift_L; do
  [ "$(grep -c "keysym 0x[0-9a-f]*, $keysym)" "$home/xev.log")" -ge 2 ] || wrong "no press and release of $keysym came"
done

kill "$look_pid"
wait "$look_pid" 2>/dev/null
out=$(look pixel 150 100)
[[ "$out" =~ ^[0-9]+\ [0-9]+\ [0-9]+$ ]] || wrong "with the server gone, pixel answered '$out'"

[ "$failures" -eq 0 ] && echo "looks, keys and clicks answered through journey_look serve"
exit "$failures"
