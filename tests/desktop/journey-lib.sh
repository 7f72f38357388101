# Shared steps of the desktop journeys: a private X server with (or without) a window manager,
# the real program started on it, and a person's view of it: windows found by title and size,
# clicks and keys through the X server's test extension, screenshots of the whole screen.
# Nothing here calls into the program.

set -euo pipefail

: "${TRIVOLAN_BIN:?TRIVOLAN_BIN names the trivolan program}"
# Named from where the journey was started: the resources are linked from beside it into the
# journey's own folder, where a relative path would lead nowhere.
[[ "$TRIVOLAN_BIN" == /* ]] || TRIVOLAN_BIN="$PWD/$TRIVOLAN_BIN"
: "${JOURNEY_OUT:?JOURNEY_OUT names the folder for screenshots}"
# The program that reads boxes of the screen (tests/desktop/look.c), by default the one built
# beside the program.
if [ -z "${JOURNEY_LOOK:-}" ]; then
  JOURNEY_LOOK=$(dirname "$TRIVOLAN_BIN")
  for _ in 1 2 3; do
    [ -x "$JOURNEY_LOOK/tests/journey_look" ] && break
    JOURNEY_LOOK=$(dirname "$JOURNEY_LOOK")
  done
  JOURNEY_LOOK="$JOURNEY_LOOK/tests/journey_look"
fi
[ -x "$JOURNEY_LOOK" ] || { echo "FAILED: no journey_look program at $JOURNEY_LOOK (JOURNEY_LOOK)" >&2; exit 1; }
JOURNEY=${JOURNEY:-journey}
# The window manager of "start_display wm": openbox, icewm, fluxbox or xfwm4.
JOURNEY_WM=${JOURNEY_WM:-openbox}
# The size of the journey's screen.
JOURNEY_SCREEN=${JOURNEY_SCREEN:-1600x1200}

journey_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
home=$(mktemp -d "${TMPDIR:-/tmp}/journey-$JOURNEY.XXXXXX")
mkdir -p "$home/config" "$home/pictures" "$home/tmp" "$JOURNEY_OUT"
# Only this run's screenshots: a failure picture of an earlier run would mislead.
rm -f "$JOURNEY_OUT"/*.png
shot_number=0
xvfb_pid="" wm_pid="" wm_name="" app_pid="" wm_bus_pid="" wm_bus=""
# Each start of the program writes its output to a log of its own (app_log, start app_starts).
app_log="" app_starts=0
# Helpers a journey starts for its whole length (a screen reader), ended with it.
helper_pids=()
# The small disks the journey mounted (small_disk), taken away at its end whatever the outcome.
mounted=()

# A journey waits often and briefly, and on a busy machine a process started for each wait (and
# for each look's filter) costs more than the wait: the shell waits by itself, for a line on a
# FIFO that nobody writes to, and reads what it looks at with its own builtins.
mkfifo "$home/pause"
exec {pause_fd}<>"$home/pause"
sleep() { read -r -t "$1" -u "$pause_fd" _ || true; }

# The bounds on what the machine's speed decides (an X server's start, a window manager's, a
# window's showing or going, a file written, the keyboard's move, a screen reader's answer) are for
# a hang, and a loaded machine takes longer for all of it: every bound of a wait is multiplied by
# the load factor, the runnable work of the last minute over the processors, rounded up, from 1 (a
# machine with processors to spare) to 4 (so a hang still ends). The waits below scale their own
# bounds; a journey's own loop or deadline takes its bound from scaled.
journey_processors=$(nproc)
# load_scaled SECONDS: SECONDS times the load factor now, into scaled_seconds.
scaled_seconds=0
load_scaled() {
  local load factor
  read -r load _ </proc/loadavg
  load=$((${load%%.*} + 1))
  factor=$(((load + journey_processors - 1) / journey_processors))
  [ "$factor" -le 4 ] || factor=4
  scaled_seconds=$(($1 * factor))
}
# scaled SECONDS: SECONDS times the load factor now, printed (a deadline's or a loop's bound).
scaled() {
  load_scaled "$1"
  echo "$scaled_seconds"
}

# The pictures of the steps: the screen copied as it is (journey_look shot), the last few kept,
# and made PNG files in JOURNEY_OUT only when the journey fails (JOURNEY_SHOTS=all: every one,
# whatever the outcome), as encoding a picture at every step costs more than the step.
JOURNEY_SHOTS=${JOURNEY_SHOTS:-failure}
shots_kept=6
mkdir -p "$home/shots"

fail() {
  echo "FAILED ($JOURNEY${wm_name:+ under $wm_name}): $*" >&2
  if [ -n "$wm_pid" ] && ! kill -0 "$wm_pid" 2>/dev/null; then
    echo "FAILED ($JOURNEY): the window manager $wm_name had ended (its log: $home/$wm_name.log)" >&2
  fi
  # What the program showed and said by then, in the test's own output: a failure on another
  # machine leaves nothing else to read.
  if [ -n "$app_pid" ] && [ -n "${DISPLAY:-}" ]; then
    if app_running; then
      echo "the program's shown windows: $(windows 2>/dev/null | tr '\n' ';' || true)" >&2
    else
      echo "the program had ended" >&2
    fi
  fi
  # The output of the program started last, its own: an earlier one's last words are not its.
  if [ -s "$app_log" ]; then
    echo "the program's last output (start $app_starts, $app_log):" >&2
    tail -n 15 "$app_log" >&2 || true
  elif [ -n "$app_log" ]; then
    echo "the program said nothing (start $app_starts, $app_log)" >&2
  fi
  screenshot "failure" || true
  exit 1
}

# shots_to_png: the steps' pictures kept, as PNG files in JOURNEY_OUT.
shots_to_png() {
  local raw
  for raw in "$home/shots"/*.ppm; do
    [ -e "$raw" ] || continue
    convert "$raw" "$JOURNEY_OUT/$(basename "${raw%.ppm}").png" 2>/dev/null || true
  done
}

# own_child PID: the process is still running and is a child of this journey's shell. A process
# that ended is reaped at once, and on a busy machine its number soon goes to another process
# (another journey's X server among them), which a late kill would hit.
own_child() {
  child_state "$1" && [ "$child_parent" = "$$" ]
}

# running_child PID: own_child, and not yet ended (an ended child stays ours until it is reaped).
running_child() {
  own_child "$1" && [ "$child_run_state" != Z ]
}

# child_state PID: sets child_run_state and child_parent from one reading of the process's state
# (own_child leaves them set for running_child).
child_run_state="" child_parent=""
child_state() {
  local stat
  [ -n "$1" ] && read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat=${stat##*) }
  read -r child_run_state child_parent _ <<<"$stat"
}

# end_children SECONDS: the journey's own children asked to end, and killed if they are still
# there after SECONDS. A window manager asked to end while it waits on the X server can lock up
# in its own signal handler and never end, and an unbounded wait would then hold the journey
# until ctest's time-out.
end_children() {
  local pid i left
  for ((i = 0; i < $1 * 10; i++)); do
    left=0
    for pid in $(jobs -p) "$wm_pid" "$xvfb_pid" "${helper_pids[@]}"; do running_child "$pid" && left=1 && break; done
    [ "$left" -eq 1 ] || break
    sleep 0.1
  done
  for pid in $(jobs -p) "$wm_pid" "$xvfb_pid" "${helper_pids[@]}"; do
    running_child "$pid" || continue
    echo "journey: $(cat "/proc/$pid/comm" 2>/dev/null) (process $pid) did not end within $1 s of being asked: killed" >&2
    kill -9 "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}

cleanup() {
  local status=$? pid
  own_child "$app_pid" && kill -9 "$app_pid" 2>/dev/null || true
  for pid in "${helper_pids[@]}"; do own_child "$pid" && kill "$pid" 2>/dev/null || true; done
  own_child "$wm_pid" && kill "$wm_pid" 2>/dev/null || true
  # The session bus forks away from us: known by its name.
  [ -n "$wm_bus_pid" ] && [ "$(cat "/proc/$wm_bus_pid/comm" 2>/dev/null)" = dbus-daemon ] && kill "$wm_bus_pid" 2>/dev/null || true
  own_child "$xvfb_pid" && kill "$xvfb_pid" 2>/dev/null || true
  end_children 10
  local m
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
  if [ "$status" -ne 0 ] || [ "$JOURNEY_SHOTS" = all ]; then shots_to_png; fi
  if [ "$status" -eq 0 ]; then rm -rf "$home"; else echo "journey files kept in $home" >&2; fi
}
trap cleanup EXIT

# The temporary folders' journeys: small disks, the preferences naming a folder, a scan into it.
# shellcheck source=journey-folders.sh
. "$journey_lib_dir/journey-folders.sh"

# start_display [wm|none]: an X server of JOURNEY_SCREEN's size on a display number of its own, with "wm" the
# window manager JOURNEY_WM names on it, managing the screen before anything else starts.
start_display() {
  # The server picks the number itself (-displayfd): the first one whose sockets it can bind,
  # which no other server can hold at once. Picked by us from the lock files, two journeys
  # starting together could both find a number free, and a lock left by a killed server kept
  # its number from everyone. The server writes the number once it accepts clients.
  # -noreset: the server would otherwise reset when its last client leaves (the probe below is
  # one), and a window manager that connects during the reset fails.
  # -r: no auto-repeat. A typed key is a press and a release sent by xdotool, and on a loaded
  # machine xdotool can be held off between the two for longer than the repeat delay: the server
  # then repeats a key nobody held (a person's key release comes from the keyboard, on time).
  # The wait ends at once when the server ends; the bound is for one that hangs. With the machine
  # loaded to seven times its processors, a server that went on to serve named its display after
  # 62 s.
  load_scaled 120
  local number="$home/display" n="" seconds=${JOURNEY_X_SECONDS:-$scaled_seconds} deadline
  : >"$number"
  Xvfb -displayfd 3 -screen 0 "${JOURNEY_SCREEN}x24" -nolisten tcp -noreset -r 3>"$number" >"$home/xvfb.log" 2>&1 &
  xvfb_pid=$!
  deadline=$((SECONDS + seconds))
  while [ -z "$n" ]; do
    read -r n <"$number" 2>/dev/null || n=""
    [[ "$n" =~ ^[0-9]+$ ]] && break
    n=""
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      wait "$xvfb_pid" 2>/dev/null || true
      xvfb_pid=""
      fail "the X server ended at its start (its log: $home/xvfb.log: $(tail -n 3 "$home/xvfb.log" | tr '\n' ' '))"
    fi
    [ "$SECONDS" -lt "$deadline" ] || fail "the X server named no display within $seconds s (its log: $home/xvfb.log)"
    sleep 0.1
  done
  export DISPLAY=":$n"
  # A client gets in: what the window manager will do first.
  until xdpyinfo >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the X server on $DISPLAY took no client within $seconds s (its log: $home/xvfb.log)"
    kill -0 "$xvfb_pid" 2>/dev/null || fail "the X server on $DISPLAY ended at its start (its log: $home/xvfb.log)"
    sleep 0.1
  done
  start_look
  if [ "${1:-}" = wm ]; then start_wm "$JOURNEY_WM"; fi
}

# The journey's eyes and hands on its X server: one journey_look for the whole journey (serve),
# asked through a pipe, as on a busy machine a process started for every look, key or click costs
# more than what it does. Started with the display; a journey that starts another display gets
# another one.
# Its pipes are on look_in and look_out, which a pipeline's side keeps too (bash closes a
# coprocess's own there); the program and the window manager are started without them.
look_pid="" look_in="" look_out=""
start_look() {
  end_look
  coproc LOOK_SERVER { exec "$JOURNEY_LOOK" serve 2>>"$home/look.log"; }
  look_pid=$LOOK_SERVER_PID
  exec {look_in}>&"${LOOK_SERVER[1]}" {look_out}<&"${LOOK_SERVER[0]}"
  helper_pids+=("$look_pid")
}
# without_look COMMAND...: the command in place of this shell, without the pipes.
without_look() {
  [ -z "$look_in" ] || exec {look_in}>&- {look_out}<&-
  exec "$@"
}
end_look() {
  [ -n "$look_pid" ] || return 0
  exec {look_in}>&- {look_out}<&-
  own_child "$look_pid" && kill "$look_pid" 2>/dev/null || true
  wait "$look_pid" 2>/dev/null || true
  look_pid="" look_in="" look_out=""
}

# look CALL ARG...: journey_look's answer to the call (its output; its status), from the journey's
# own one while it runs, else from a process of its own. Every answer is waited for a bounded
# time (a wait's own seconds and half a minute more), and an answer left by an earlier caller that
# gave up on it is passed over.
look_count=0
look() {
  local IFS=$'\t' name line out="" rest limit=30
  [[ "$1" =~ ^(find|gone|keyboard)$ ]] && [[ "${5:-}" =~ ^[0-9]+$ ]] && limit=$((30 + $5))
  if [ -z "$look_pid" ] || ! kill -0 "$look_pid" 2>/dev/null; then
    "$JOURNEY_LOOK" "$@" 2>/dev/null
    return
  fi
  look_count=$((look_count + 1))
  name="$BASHPID.$look_count"
  printf '%s\t%s\n' "$name" "$*" >&"$look_in"
  while IFS= read -r -t "$limit" line <&"$look_out"; do
    if [ "${line:0:1}" = $'\036' ]; then
      rest=${line:1}
      if [ "${rest% *}" = "$name" ]; then
        printf '%s' "$out"
        return "${rest##* }"
      fi
      out=""
    else
      out+="$line"$'\n'
    fi
  done
  echo "journey: no answer within $limit s from journey_look to: $*" >&2
  return 1
}

# xdo ARG...: xdotool's plain key, mousemove, click, mousedown and mouseup (one action, no
# options) sent by the journey's journey_look; anything else, and a key no key of the keyboard
# gives, by xdotool itself.
xdo() {
  local status=0
  case "$1" in
    key) [[ $# -ge 2 && " $* " != *" -"* ]] || { xdotool "$@"; return; } ;;
    mousemove) [[ $# -eq 3 && "$2$3" =~ ^[0-9]+$ ]] || { xdotool "$@"; return; } ;;
    click | mousedown | mouseup) [[ $# -eq 2 && "$2" =~ ^[0-9]$ ]] || { xdotool "$@"; return; } ;;
    *) xdotool "$@"; return ;;
  esac
  look "$@" || status=$?
  [ "$status" -ne 3 ] || { xdotool "$@"; return; }
  return "$status"
}

# wm_title NAME: how a window manager names itself on its supporting window (the start of it).
wm_title() {
  case "$1" in
    openbox) echo Openbox ;;
    icewm) echo IceWM ;;
    fluxbox) echo Fluxbox ;;
    xfwm4) echo Xfwm4 ;;
    *) return 1 ;;
  esac
}

# wm_managing NAME: the root window names a supporting window that exists, names itself in turn
# and carries that manager's name. A missing property, a stale id or another manager all fail.
wm_managing() {
  local id self name
  id=$(xprop -root -notype -f _NET_SUPPORTING_WM_CHECK 32x ' $0' _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '{ print $2 }')
  [[ "$id" =~ ^0x[0-9a-fA-F]+$ ]] || return 1
  self=$(xprop -id "$id" -notype -f _NET_SUPPORTING_WM_CHECK 32x ' $0' _NET_SUPPORTING_WM_CHECK 2>/dev/null | awk '{ print $2 }')
  [ "$self" = "$id" ] || return 1
  name=$(xprop -id "$id" -notype -f _NET_WM_NAME 8u ' $0' _NET_WM_NAME 2>/dev/null)
  [[ "$name" == "_NET_WM_NAME \"$(wm_title "$1")"* ]]
}

# wm_files NAME HOME: a small fixed configuration in the manager's own home: no task bar, tool
# bar or wallpaper program that could take room, cover windows or open windows of its own, and
# nothing read from the user's configuration.
wm_files() {
  case "$1" in
    openbox) ;;  # the system's rc.xml, which openbox reads when its home has none
    icewm)
      mkdir -p "$2/icewm"
      printf '%s\n' ShowTaskBar=0 TaskBarAutoHide=0 FocusRequestFlashTime=0 >"$2/icewm/preferences"
      echo 'Theme="default/default.theme"' >"$2/icewm/theme"
      ;;
    fluxbox)
      # A complete home, so that fluxbox copies in none of its defaults at the first start.
      mkdir -p "$2/.fluxbox"
      printf '%s\n' "session.configVersion: 13" \
        "session.styleFile: /usr/share/fluxbox/styles/Squared_for_Debian" \
        "session.styleOverlay: $2/.fluxbox/overlay" "session.keyFile: /etc/X11/fluxbox/keys" \
        "session.menuFile: $2/.fluxbox/menu" "session.appsFile: $2/.fluxbox/apps" \
        "session.screen0.rootCommand: true" "session.screen0.toolbar.visible: false" \
        "session.screen0.slit.autoHide: true" "session.screen0.workspaces: 1" >"$2/.fluxbox/init"
      echo 'background: none' >"$2/.fluxbox/overlay"
      : >"$2/.fluxbox/menu"
      : >"$2/.fluxbox/apps"
      ;;
  esac
}

# start_wm NAME: the window manager, waited for until it manages the screen. One that cannot
# start ends the journey here, with its log named.
start_wm() {
  local wm=$1 wmhome="$home/wm" again=${2:-}
  wm_name=$wm
  wm_title "$wm" >/dev/null || fail "no window manager named '$wm' (openbox, icewm, fluxbox or xfwm4)"
  command -v "$wm" >/dev/null || fail "the window manager $wm is not installed (scripts/install-deps)"
  mkdir -p "$wmhome/config"
  wm_files "$wm" "$wmhome"
  local args=()
  [ "$wm" = openbox ] && args=(--sm-disable)
  if [ "$wm" = xfwm4 ]; then
    # xfwm4 reads its settings through a session bus: a private one, ended with the journey.
    args=(--compositor=off --sm-client-disable)
    if [ -z "$wm_bus" ]; then
      local out
      out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no session bus for xfwm4"
      wm_bus=$(sed -n 1p <<<"$out")
      wm_bus_pid=$(sed -n 2p <<<"$out")
    fi
  fi
  HOME="$wmhome" XDG_CONFIG_HOME="$wmhome/config" ICEWM_PRIVCFG="$wmhome/icewm" \
    DBUS_SESSION_BUS_ADDRESS="$wm_bus" NO_AT_BRIDGE=1 \
    without_look "$wm" "${args[@]}" >"$home/$wm.log" 2>&1 &
  wm_pid=$!
  # As for the X server: a manager that ends is seen at once, the bound is for one that hangs
  # (under that load, xfwm4 twice took more than 30 s where it usually takes 5).
  load_scaled 90
  local seconds=${JOURNEY_WM_SECONDS:-$scaled_seconds} status=0 deadline
  deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if ! kill -0 "$wm_pid" 2>/dev/null; then
      wait "$wm_pid" || status=$?
      wm_pid=""
      # Once, on a loaded machine, a window manager lost its connection to an X server that went
      # on taking clients, before the program had started: not the program's doing, so the
      # manager is started once more, and the journey says so.
      if [ -z "$again" ] && [ -z "$app_pid" ] && grep -q '^XIO: ' "$home/$wm.log" && xdpyinfo >/dev/null 2>&1; then
        echo "journey: the window manager $wm lost its X connection at its start ($(grep -m1 '^XIO: ' "$home/$wm.log")): started again" >&2
        mv "$home/$wm.log" "$home/$wm-first.log"
        start_wm "$wm" again
        return
      fi
      fail "the window manager $wm ended at its start (exit status $status; $(x_server_state); its log: $home/$wm.log, ending: $(grep -v '^Failed to read\|^Setting default' "$home/$wm.log" | tail -n 2 | tr '\n' ' '))"
    fi
    wm_managing "$wm" && return 0
    sleep 0.1
  done
  fail "the window manager $wm did not manage the screen within $seconds s ($(x_server_state); its log: $home/$wm.log)"
}

# x_server_state: whether the journey's X server still runs and takes clients, for a message.
x_server_state() {
  if [ -z "$xvfb_pid" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "the X server on ${DISPLAY:-?} had ended"
  elif xdpyinfo >/dev/null 2>&1; then
    echo "the X server on $DISPLAY still takes clients"
  else
    echo "the X server on $DISPLAY runs but takes no client"
  fi
}

# start_app [args]: the program with its settings, pictures and temporary folders in this journey's home,
# its session's signals at their default (a background job of a script gets SIGINT and SIGQUIT
# ignored, which the program keeps),
# and SANE's configuration in it too (SANE_CONFIG_DIR, when the journey sets none: an empty folder,
# so the machine's scanners stay out). The resources are the program's own, but the virtual
# scanner is the TS-800 alone (with the shipped two the program would ask which); a journey may
# name its own device file (TRIVOLAN_DEVICE_FILE), and JOURNEY_PICTURES_DIR="" to name no
# pictures folder (the program's own default then).
start_app() {
  mkdir -p "$home/sane"
  one_scanner_resources
  app_starts=$((app_starts + 1))
  app_log="$home/app-$app_starts.log"
  TRIVOLAN_RESOURCE_DIR="$home/resources" \
  SANE_CONFIG_DIR="${SANE_CONFIG_DIR:-$home/sane}" \
  XDG_CONFIG_HOME="$home/config" TRIVOLAN_PICTURES_DIR="${JOURNEY_PICTURES_DIR-$home/pictures}" TMPDIR="$home/tmp" \
    QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$home/tmp" without_look env --default-signal=HUP,INT,QUIT,TERM \
    "$TRIVOLAN_BIN" "$@" >"$app_log" 2>&1 &
  app_pid=$!
}

# The program's resources (TRIVOLAN_RESOURCE_DIR, else the folder beside the program that it
# would find itself) linked into $home/resources, with the one-scanner device file.
one_scanner_resources() {
  [ -d "$home/resources" ] && return 0
  local shipped=${TRIVOLAN_RESOURCE_DIR:-} d entry
  if [ -z "$shipped" ]; then
    d=$(dirname "$TRIVOLAN_BIN")
    for _ in 1 2 3 4; do
      [ -d "$d/resources" ] && shipped="$d/resources" && break
      d=$(dirname "$d")
    done
  fi
  [ -n "$shipped" ] || fail "no resources beside $TRIVOLAN_BIN"
  mkdir -p "$home/resources/devices"
  # One process links them all (every journey starts here; a process an entry adds up on a busy machine).
  local entries=()
  for entry in "$shipped"/*; do
    [ "${entry##*/}" = devices ] || entries+=("$entry")
  done
  ln -s "${entries[@]}" "$home/resources/"
  cp "$journey_lib_dir/../support/OneScanner.plist" "$home/resources/devices/VirtualDevices.plist"
}

app_running() { kill -0 "$app_pid" 2>/dev/null; }

# wait_app_end SECONDS: the program ends by itself.
wait_app_end() {
  local i
  load_scaled "$1"
  for ((i = 0; i < scaled_seconds * 10; i++)); do app_running || { wait "$app_pid" || true; app_pid=""; return 0; }; sleep 0.1; done
  fail "the program did not end"
}

# screenshot NAME: the screen now, as the step NAME's picture (numbered in order).
screenshot() {
  local old
  shot_number=$((shot_number + 1))
  [ "$JOURNEY_SHOTS" = all ] || [ "$shot_number" -le "$shots_kept" ] ||
    for old in "$home/shots/$(printf '%02d' $((shot_number - shots_kept)))"-*.ppm; do rm -f "$old"; done
  look shot "$home/shots/$(printf '%02d' $shot_number)-$1.ppm"
}

# The program's visible top-level windows: "id x y width height title" a line, client area on screen.
windows() { look windows "$app_pid"; }

# A window is found by its title and by what it is: a window of its own ("window": the main
# window) or one that stands over another ("box": a dialog, a message or a panel, its
# WM_TRANSIENT_FOR set). The main window and the boxes over it (the save notice, a question, a
# message) carry one title, "Scanner"; every other title is the program's only window of it.
# Each prints "id x y w h" once the window holds still (with SECONDS 0: at once, as it is), and
# status 1 when none comes; one process waits and looks (journey_look find), not one a look.

# find_window TITLE [SECONDS]: a shown window titled TITLE.
find_window() { load_scaled "${2:-20}"; look find "$app_pid" "$1" any "$scaled_seconds"; }

# find_main [SECONDS]: the main window, "Scanner", a window of its own.
find_main() { load_scaled "${1:-20}"; look find "$app_pid" Scanner window "$scaled_seconds"; }

# find_box TITLE [SECONDS]: a shown window titled TITLE that stands over another.
find_box() { load_scaled "${2:-20}"; look find "$app_pid" "$1" box "$scaled_seconds"; }

# box_gone TITLE [SECONDS]: no window titled TITLE that stands over another is shown any more.
box_gone() { load_scaled "${2:-10}"; look gone "$app_pid" "$1" box "$scaled_seconds"; }

# wait_gone TITLE [SECONDS]: no window titled TITLE is shown any more.
wait_gone() { load_scaled "${2:-10}"; look gone "$app_pid" "$1" any "$scaled_seconds"; }

# has_keyboard TITLE [KIND [SECONDS]]: the X server gives the keys to the program's window titled
# TITLE (of KIND: window, box or any, as above; any when not given), within SECONDS (20): what a
# key typed next needs, where a window just shown or one just closed hands the keyboard on.
has_keyboard() { load_scaled "${3:-20}"; look keyboard "$app_pid" "$1" "${2:-any}" "$scaled_seconds" >/dev/null; }

# opened TITLE [KIND]: the window titled TITLE (of KIND) has the keyboard, as a window the user
# just opened takes it, or the one shown again when the window over it closed; a journey fails
# when it does not come within 20 s.
opened() { has_keyboard "$1" "${2:-any}" || fail "'$1' did not get the keyboard ('$(focus_title)' has it)"; }

# The hands: a click, a key or a drag comes at a person's pace, a moment after the one before
# (the short pauses below and in key). Those pauses wait for nothing: whatever an input is to
# bring about, the journey waits for by what it is (a window, the keyboard, a file, a picture).

# click_in WINDOW-LINE X FROM-TOP: a left click at a point of a window's client area, the
# point given in the program's own points from the left and from the top.
click_in() {
  local x y
  read -r _ x y _ _ <<<"$1"
  xdo mousemove $((x + $2)) $((y + $3)) && sleep 0.15 && xdo click 1
  sleep 0.2
}

# click_bottom WINDOW-LINE X FROM-BOTTOM: the same, measured from the bottom edge (the program's frames are bottom-up).
click_bottom() {
  local h
  read -r _ _ _ _ h <<<"$1"
  click_in "$1" "$2" $((h - $3))
}

# wm_close_button: where the close button of the window manager's title bar is, from the client
# area's top-right corner: "left up" in pixels (each manager's theme as wm_files sets it).
wm_close_button() {
  case "$wm_name" in
    icewm) echo 12 9 ;;
    fluxbox) echo 10 11 ;;
    xfwm4) echo 11 14 ;;
    *) echo 9 11 ;;
  esac
}

# frame_top WINDOW-LINE: the height of the window manager's frame above the client area.
frame_top() {
  local id top
  read -r id _ _ _ _ <<<"$1"
  top=$(xprop -id "$id" -notype -f _NET_FRAME_EXTENTS 32c ' $2' _NET_FRAME_EXTENTS 2>/dev/null | awk '{ print $2 }')
  [[ "$top" =~ ^[0-9]+$ ]] && [ "$top" -gt 0 ] && echo "$top" || echo 20
}

# click_wm_close WINDOW-LINE: the close button at the right end of the window manager's title bar.
click_wm_close() {
  local x y w left up
  read -r _ x y w _ <<<"$1"
  read -r left up <<<"$(wm_close_button)"
  xdo mousemove $((x + w - left)) $((y - up)) && sleep 0.15 && xdo click 1
  sleep 0.2
}

# click_title WINDOW-LINE: a click on the middle of the window manager's title bar.
click_title() {
  local x y w top
  read -r _ x y w _ <<<"$1"
  top=$(frame_top "$1")
  xdo mousemove $((x + w / 2)) $((y - top / 2)) && sleep 0.15 && xdo click 1
  sleep 0.4
}

drag_in() {
  local x y
  read -r _ x y _ _ <<<"$1"
  xdo mousemove $((x + $2)) $((y + $3)) && sleep 0.1 && xdo mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    xdo mousemove $((x + $2 + ($4 - $2) * step / 8)) $((y + $3 + ($5 - $3) * step / 8)); sleep 0.05
  done
  xdo mouseup 1; sleep 0.2
}

# pixel X Y: "r g b" (0-255) of one point of the screen.
pixel() { look pixel "$1" "$2"; }

# region_sum WINDOW-LINE X Y W H: a checksum of what a region of a window shows.
region_sum() { region_sums "$@"; }

# region_sums WINDOW-LINE X Y W H [X Y W H ...]: the checksums of several regions of a window, one
# a line, read in one look.
region_sums() {
  local x y args=()
  read -r _ x y _ _ <<<"$1"
  shift
  while [ $# -ge 4 ]; do
    args+=($((x + $1)) $((y + $2)) "$3" "$4")
    shift 4
  done
  look sum "${args[@]}"
}

# darkest X Y W H: the grey of the darkest point of a box of the screen, 0 (black) to 100 (white).
darkest() { look darkest "$@"; }

# key COMBO...: keys typed, at a person's pace.
key() { xdo key "$@"; sleep 0.3; }

# count_files PATTERN: files in the pictures folder.
count_files() { files_counted "$1"; echo "$files_count"; }

# files_counted PATTERN: sets files_count to the number of files in the pictures folder.
files_count=0
files_counted() {
  local f
  files_count=0
  for f in "$home/pictures"/$1; do
    [ -e "$f" ] && files_count=$((files_count + 1))
  done
  return 0
}

# wait_files N PATTERN SECONDS
wait_files() {
  local i
  load_scaled "$3"
  for ((i = 0; i < scaled_seconds * 10; i++)); do files_counted "$2"; [ "$files_count" -ge "$1" ] && return 0; sleep 0.1; done
  fail "expected $1 files $2 in the pictures folder, found $(count_files "$2")"
}

# The main window and its controls (basic tab), in points from the client area's top-left.
main_window() {
  find_main "${1:-40}" || fail "no main window within $scaled_seconds s"
}
# close_now: Close in the main window, and the program ends.
close_now() {
  click_bottom "$(main_window)" "${CLOSE_FROM_BOTTOM[@]}"
  wait_app_end 20
}

# answer_notice [SHOT]: the save notice after a scan (a box over the main window, titled as it)
# answered with OK, photographed first as SHOT when named.
answer_notice() {
  local notice
  notice=$(find_box Scanner 60) || fail "no save notice after the scan"
  [ -z "${1:-}" ] || screenshot "$1"
  click_bottom "$notice" "${NOTICE_OK_FROM_BOTTOM[@]}"
  box_gone Scanner 10 || fail "the save notice stayed after OK"
}

# wait_until SECONDS COMMAND...: the command run again and again until it succeeds, for what the
# program shows some time after an action (longer on a busy machine); status 1 when the time is up.
wait_until() {
  local deadline
  load_scaled "$1"
  deadline=$((SECONDS + scaled_seconds))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# active_is ID: the window manager names the window ID active (_NET_ACTIVE_WINDOW).
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# active_title: the title of the window the window manager names active (_NET_ACTIVE_WINDOW).
active_title() { xdotool getactivewindow getwindowname 2>/dev/null || true; }

# focus_title: the title of the window the X server gives the keys to.
focus_title() { xdotool getwindowfocus getwindowname 2>/dev/null || true; }

# region_is / region_is_not WINDOW-LINE X Y W H SUM: the region shows (does not show) what SUM was taken of.
region_is() { [ "$(region_sum "$1" "$2" "$3" "$4" "$5")" = "$6" ]; }
region_is_not() { ! region_is "$@"; }

# Points within the basic tab of the main window, which every journey's fresh start opens at the
# same size on its screen: from the client area's top-left.
PREVIEW=(1377 142)
SCAN=(1377 529)
CLOSE_FROM_BOTTOM=(1428 28)
BASIC_TAB=(1283 11)
# The save notice's OK, from its client area's bottom-left.
NOTICE_OK_FROM_BOTTOM=(225 17)
# The advanced tab, the question on the way to it, and its Preview and Scan.
ADVANCED_TAB=(1400 11)
QUESTION_OK_FROM_BOTTOM=(330 21)
ADV_PREVIEW=(1267 1051)
ADV_SCAN=(1425 1051)

# A part of the main window's preview area inside the crop frame that a preview draws over (in
# either tab, for every device the journeys use); the frame's moving dashes stay out of it.
PREVIEW_PICTURE=(286 126 350 250)

# preview_picture WINDOW-LINE: region_sum of PREVIEW_PICTURE once it holds still (two looks alike,
# or the last look after some seconds): what a preview started next is to change.
preview_picture() {
  local now last="" i
  load_scaled 20
  for ((i = 0; i < scaled_seconds; i++)); do
    now=$(region_sum "$1" "${PREVIEW_PICTURE[@]}")
    [ "$now" = "$last" ] && break
    last=$now
    sleep 0.2
  done
  echo "$now"
}

# The title of the program's progress window.
PROGRESS_TITLE=Pictavo

# wait_preview WINDOW-LINE BEFORE [SECONDS]: a preview started (by a click or a key) has ended:
# no progress window, and the picture shows something else than BEFORE (preview_picture before
# the start) and holds still from one look to the next. When the time is up, preview_unended
# says which of these was still missing.
preview_unended=""
wait_preview() {
  local deadline now last=""
  load_scaled "${3:-120}"
  deadline=$((SECONDS + scaled_seconds))
  preview_unended="the progress window stayed"
  while [ "$SECONDS" -lt "$deadline" ]; do
    if find_window "$PROGRESS_TITLE" 0 >/dev/null; then
      last=""
      preview_unended="the progress window stayed"
    else
      now=$(region_sum "$1" "${PREVIEW_PICTURE[@]}")
      [ "$now" != "$2" ] && [ "$now" = "$last" ] && return 0
      if [ "$now" = "$2" ]; then
        preview_unended="the progress window went, but the preview area still shows what it showed before"
      else
        preview_unended="the preview area did not hold still"
      fi
      last=$now
    fi
    sleep 0.2
  done
  return 1
}

# blue_button WINDOW-LINE X Y: the blue button there is shown enabled (saturated).
blue_button() {
  local x y r g b
  read -r _ x y _ _ <<<"$1"
  read -r r g b <<<"$(pixel $((x + $2)) $((y + $3 - 6)))"
  [ "$b" -gt $((r + 80)) ]
}

# wait_blue_button WINDOW-LINE X Y SECONDS: the same, within SECONDS.
wait_blue_button() { wait_until "$4" blue_button "$1" "$2" "$3"; }

# start_previewed WINDOW-LINE: the preview area shows a picture (the empty page is white where
# PREVIEW_PICTURE lies), no progress window is shown and Preview is drawn enabled again. Preview
# lies in the panel that keeps to the window's right edge (1520 wide at a fresh start), so a
# window the user made narrower is looked at where its panel is.
start_previewed() {
  local x y w
  read -r _ x y w _ <<<"$1"
  ! find_window "$PROGRESS_TITLE" 0 >/dev/null &&
    [ "$(darkest $((x + PREVIEW_PICTURE[0])) $((y + PREVIEW_PICTURE[1])) "${PREVIEW_PICTURE[2]}" "${PREVIEW_PICTURE[3]}")" -lt 90 ] &&
    blue_button "$1" $((PREVIEW[0] - 1520 + w)) "${PREVIEW[1]}"
}

# start_preview_ended [SECONDS]: a start that previews by itself (preferences written without
# "PreviewWhenStart") has done so, and the window takes clicks again: a click on Scan while that
# preview runs meets a disabled button and starts nothing.
start_preview_ended() {
  wait_until "${1:-120}" start_previewed "$(main_window)" || fail "the preview at the start did not end"
}

# preview_now: a click on Preview of the basic tab, and the preview waited for.
preview_now() {
  local w before; w=$(main_window)
  before=$(preview_picture "$w")
  click_in "$w" "${PREVIEW[@]}"
  wait_preview "$w" "$before" || fail "the preview did not end: $preview_unended"
}

# new_window_since IDS: a window of the program's is shown that IDS (window ids, one a line) leaves out.
new_window_since() {
  windows | awk -v b="$1" 'BEGIN { n = split(b, o, "\n"); for (i = 1; i <= n; i++) old[o[i]] = 1 }
    !($1 in old) { found = 1 } END { exit !found }'
}

# open_menu WINDOW-LINE X Y: a click on the pop-up button there, and its menu shown (a window of
# the program's that was not there before), so that the keys or the click that follow reach it.
open_menu() {
  local before
  before=$(windows | awk '{ print $1 }')  || true
  click_in "$@"
  wait_until 30 new_window_since "$before" || fail "no menu shown after a click at $2,$3"
}

# save_folder_chosen FOLDER: FOLDER made, and named in the preferences as the save folder the user
# chose (the program's start reads them).
save_folder_chosen() {
  mkdir -p "$1" "$home/config/trivolan" || fail "could not make the save folder $1"
  printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
    '<plist version="1.0"><dict><key>SaveFilePath</key><string>'"$1"'</string></dict></plist>' \
    >"$home/config/trivolan/Preference.xml"
}
