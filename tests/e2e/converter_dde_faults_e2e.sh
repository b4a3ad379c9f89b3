#!/usr/bin/env bash
# End to end on Linux, the scanner conversation under faults, in a Windows root of 200 characters
# (too deep for a plain socket address): a main program that closes the conversation after each
# answer loses no telegram of a burst; SIGTERM while packets wait for a main program that does
# not answer ends the converter after the poke under way, each waiting packet logged as not
# forwarded, the logout line last. Usage: converter_dde_faults_e2e.sh <source dir> <build dir>
set -euo pipefail
SOURCE=$1
BUILD=$2
. "$SOURCE/tools/scenario/world.sh"
world_create 200
trap world_destroy EXIT
world_decoder
LOG="$ROOT/drive_c/varo/log/FMSLOG.TXT"

fail() {
    echo "FAILED: $*" >&2
    echo "--- FMSLOG.TXT" >&2; world_fmslog >&2 || true
    echo "--- pokes" >&2; cat "$ROOT/pokes.txt" >&2 || true
    echo "--- converter output" >&2; cat "$ROOT/converter.out" >&2 || true
    exit 1
}
count() { grep -a -c -F -- "$1" "$2" 2>/dev/null || true; }
stop_standin() {
    kill "$STANDIN_PID"
    wait "$STANDIN_PID" 2>/dev/null || true
}
# burst FIRST LAST: the telegrams FIRST to LAST, each ended by CR, in one write.
burst() {
    local telegrams=''
    for number in $(seq "$1" "$2"); do telegrams+="$number"$'\r'; done
    printf '%s' "$telegrams" >&7
}

world_standin --hang-up || fail "the stand-in did not start"
world_converter AUTOSTART
world_wait_for "$LOG" "L O G I N   (Start Varo-Serial)" || fail "no login line"
sleep 1.5 # the converter window opens the port half a second after the login

# 50 telegrams in one burst; the stand-in closes the conversation after each answer.
burst 1001 1050
for _ in $(seq 300); do
    [ "$(count ' Scanner Data ' "$ROOT/pokes.txt")" -ge 50 ] && break
    sleep 0.1
done
sleep 0.5
[ "$(count ' Scanner Data ' "$ROOT/pokes.txt")" -eq 50 ] || fail "not all 50 telegrams arrived"
[ "$(count 'Scan-FEHLER' "$LOG")" -eq 0 ] || fail "pokes failed in the burst"
echo "hang-up burst: 50 of 50 telegrams forwarded"

# A main program that takes the connection but never answers; 20 packets wait.
stop_standin
world_standin --delay 600000 || fail "the silent stand-in did not start"
burst 2001 2020
world_wait_for "$LOG" "Scan-OK:[2001]" || fail "the first waiting packet was not taken"
started=$(date +%s%N)
kill -TERM "$CONVERTER_PID"
status=0
wait "$CONVERTER_PID" || status=$?
ended=$(date +%s%N)
CONVERTER_PID=
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
seconds=$(((ended - started) / 1000000000))
echo "SIGTERM with 20 waiting packets: ended after ${seconds} s"
# One poke may be under way (5 s reply time-out); before, every waiting packet took its 5 s.
[ "$seconds" -lt 15 ] || fail "the end took ${seconds} s"
[ "$(count 'Scan-OK:[20' "$LOG")" -le 2 ] || fail "forwarding went on after SIGTERM"
for number in $(seq 2001 2020); do
    [ "$(count "Scan-OK:[$number]" "$LOG")$(count "Scan-FEHLER:[$number] nicht weitergegeben - Programmende" "$LOG")" != 00 ] ||
        fail "packet $number left no trace"
done
world_fmslog | tail -n 1 | grep -q "L O G O U T (Ende von Varo-Serial)" || fail "no logout line"
echo "converter under DDE faults end to end: passed"
