# shellcheck shell=bash
# The journeys' screen reader kept for a whole journey: one process (a11y.py serve) asked through
# two FIFOs, so that a step costs a walk of the tree and not a reader's start as well. Sourced
# after journey-lib.sh.
#
#   reader_start COMMAND...   starts the reader, COMMAND followed by "serve FOLDER PID"
#   reader_ask ARGS...        what `a11y.py ARGS...` would answer: the same output, messages and
#                             exit status
#
# Each request waits at most JOURNEY_READER_SECONDS (90). One that gets no answer in time, or
# whose reader ended, says what it asked on the journey's own error output and in its messages
# (with where the reader was, in reader.log), and the reader is started afresh; a request that
# only reads is asked once more, then (as one that acts, which must not act twice) it ends with
# status 124. The reader ends with the journey's shell.

reader_dir="$home/reader"
reader_seconds=${JOURNEY_READER_SECONDS:-90}
reader_command=()
mkdir -p "$reader_dir"
mkfifo "$reader_dir/ask" "$reader_dir/answer"
# Opened for reading and writing, so that no open waits for the other side; the journey's error
# output kept, for a request whose own messages go to a log.
exec {reader_to}<>"$reader_dir/ask" {reader_from}<>"$reader_dir/answer" {reader_stderr}>&2

reader_start() {
  [ $# -eq 0 ] || reader_command=("$@")
  "${reader_command[@]}" serve "$reader_dir" "$$" >/dev/null 2>>"$JOURNEY_OUT/reader.log" &
  echo $! >"$reader_dir/pid"
  helper_pids+=($!)
}

reader_ask() {
  local id line part pid status why tries=2 deadline text
  [ "${1:-}" != do ] || tries=1
  while :; do
    # The bound follows the load where the journeys' library is there to measure it.
    deadline=$reader_seconds
    if declare -F load_scaled >/dev/null; then load_scaled "$reader_seconds" && deadline=$scaled_seconds; fi
    id="$BASHPID.$RANDOM.$tries" line="" why="" deadline=$((SECONDS + deadline))
    printf '%s\x1f' "$id" "$@" >&"$reader_to"
    printf '\n' >&"$reader_to"
    while :; do
      if IFS= read -r -t 1 -u "$reader_from" part; then
        line+=$part
        # The answer; else one to an earlier request, given up on, passed over.
        [ "${line%% *}" = "$id" ] && break
        line=""
        continue
      fi
      # A second that ends in the middle of a line leaves what was read of it; the next read goes on.
      line+=$part
      pid=$(<"$reader_dir/pid")
      if ! kill -0 "$pid" 2>/dev/null; then
        why="the screen reader ended before it answered: $*"
      elif [ "$SECONDS" -ge "$deadline" ]; then
        why="the screen reader gave no answer within $reader_seconds s to: $*"
      else
        continue
      fi
      echo "$why" >&2
      echo "$why" >&"$reader_stderr"
      kill -USR1 "$pid" 2>/dev/null && sleep 1
      kill "$pid" 2>/dev/null || true
      reader_start
      break
    done
    [ -n "$why" ] || break
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 124
  done
  status=${line#* }
  # Read by the shell itself: a journey asks hundreds of times, and a process a read adds up.
  text=""
  IFS= read -r -d '' text <"$reader_dir/out.$id" || true
  printf '%s' "$text"
  text=""
  IFS= read -r -d '' text <"$reader_dir/err.$id" || true
  [ -z "$text" ] || printf '%s' "$text" >&2
  rm -f "$reader_dir/out.$id" "$reader_dir/err.$id"
  return "$status"
}
