#!/usr/bin/env bash
# The harness's own check of the journeys' screen reader (journey-reader.sh): a request is answered
# with the reader's output, messages and status; one the reader does not answer in time, or that
# its reader ends on, is asked once more of a reader started afresh when it only reads (never when
# it acts), then comes back with status 124 and a message naming it, and the next request is
# answered. A stand-in reader answers in the real one's shape: "echo ARGS" prints them a line each
# with a message, status 3; "silent" and "do" never answer (each noted in a file of its name);
# "slow" answers in two parts, a second and a half apart (printing "slowly"); "end" ends it.
# Usage: reader-answers.sh   Environment: JOURNEY_OUT (the messages).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${JOURNEY_OUT:?JOURNEY_OUT names the folder for the messages}"
mkdir -p "$JOURNEY_OUT"
home=$(mktemp -d "${TMPDIR:-/tmp}/reader-answers.XXXXXX")
helper_pids=()
trap 'kill "${helper_pids[@]}" $(cat "$home/reader/pid" 2>/dev/null) 2>/dev/null; rm -rf "$home"' EXIT
cat >"$home/stand-in" <<'STAND_IN'
#!/usr/bin/env bash
# stand-in serve FOLDER PID
exec 3<>"$2/ask" 4<>"$2/answer"
while IFS= read -r -u 3 request; do
  IFS=$'\x1f' read -r -a f <<<"$request"
  case ${f[1]} in
    echo) printf '%s\n' "${f[@]:2}" >"$2/out.${f[0]}"; echo "stand-in: asked to echo" >"$2/err.${f[0]}"
          echo "${f[0]} 3" >&4 ;;
    slow) echo slowly >"$2/out.${f[0]}"; : >"$2/err.${f[0]}"; printf '%s' "${f[0]}" >&4; sleep 1.5; echo " 0" >&4 ;;
    silent | do) echo "${f[*]:2}" >>"$2/${f[1]}" ;;
    end) exit 0 ;;
  esac
done
STAND_IN
chmod +x "$home/stand-in"
JOURNEY_READER_SECONDS=3
# shellcheck source=journey-reader.sh
. "$here/journey-reader.sh"
reader_start "$home/stand-in"
failures=0
wrong() { echo "WRONG: $*"; failures=$((failures + 1)); }

# case REQUEST STATUS OUTPUT MESSAGE: what the request prints, its status and a message it gives.
check() {
  local request=$1 status=0 out
  IFS=' ' read -r -a words <<<"$request"
  out=$(reader_ask "${words[@]}" 2>"$home/messages") || status=$?
  printf '%s\n' "--- $request (status $status):" "$out" "$(cat "$home/messages")"
  [ "$status" -eq "$2" ] || wrong "'$request' ended with status $status, not $2"
  [ "$out" = "$3" ] || wrong "'$request' printed '$out', not '$3'"
  [ -z "$4" ] || grep -qF "$4" "$home/messages" || wrong "'$request' did not say '$4'"
}

check "echo one two" 3 $'one\ntwo' "stand-in: asked to echo"
check "slow" 0 slowly ""
check "silent" 124 "" "the screen reader gave no answer within 3 s to: silent"
check "echo after silence" 3 $'after\nsilence' "stand-in: asked to echo"
check "do Press" 124 "" "the screen reader gave no answer within 3 s to: do Press"
[ "$(wc -l <"$reader_dir/silent")" -eq 2 ] || wrong "a request that only reads was not asked twice"
[ "$(wc -l <"$reader_dir/do")" -eq 1 ] || wrong "a request that acts was not asked once only"
check "end" 124 "" "the screen reader ended before it answered: end"
check "echo after the end" 3 $'after\nthe\nend' "stand-in: asked to echo"
# A field given empty and one with spaces reach the reader as they were given.
out=$(reader_ask echo "" "two words" 2>/dev/null)
[ "$out" = $'\ntwo words' ] || wrong "an empty field and one with spaces came back as '$out'"
[ "$failures" -eq 0 ] && echo "every request was answered, or given up on with its message"
exit "$failures"
