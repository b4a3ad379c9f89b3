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

fail() { world_fail "$@"; }
stop_standin() {
    kill "$STANDIN_PID"
    wait "$STANDIN_PID" 2>/dev/null || true
}

world_standin --hang-up || fail "the stand-in did not start"
world_converter AUTOSTART
world_wait_for "$LOG" "L O G I N   (Start Varo-Serial)" || fail "no login line"
world_wait_port_ready "$ROOT/decoder-port" "$DECODER" || fail "the converter did not open the port"

# 50 telegrams in one burst; the stand-in closes the conversation after each answer.
world_burst 1001 1050 >&7
world_expect_burst "$ROOT/pokes.txt" "$LOG" 10 || fail "the hang-up burst"

# A main program that takes the connection but never answers; 20 packets wait.
stop_standin
world_standin --delay 600000 || fail "the silent stand-in did not start"
world_burst 2001 2020 >&7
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
world_expect_orderly_end "$LOG" 2001 2020 || fail "no orderly end"
echo "converter under DDE faults end to end: passed"
