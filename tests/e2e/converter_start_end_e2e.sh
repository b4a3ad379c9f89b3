#!/usr/bin/env bash
# End to end on Linux: a request to end (SIGTERM, SIGINT, SIGHUP) at three moments of the start of
# wvaroserial AUTOSTART, each caught as it happens: before its window exists, the moment its login
# line is there (start-up still waits before it puts the converter into operation) and the moment
# the converter window has set up the port. Before the window the signal may end the process, but
# only before the login line; from then on the converter ends by itself in order: exit code 0,
# the logout line last, and never an entry in ERROR.TXT.
# Usage: converter_start_end_e2e.sh <source dir> <build dir>
set -euo pipefail
SOURCE=$1
BUILD=$2
. "$SOURCE/tools/scenario/world.sh"
# With job control the converter keeps SIGINT's default, as when it is started from a terminal;
# a background job of a script would ignore it from the start.
set -m
trap world_destroy EXIT
VERSION=1.0-17.01.10-Build001
PROGRAM=$(readlink -f "$BUILD/serial/wvaroserial")

# until_seen TEST: runs TEST every 10 ms until it passes, for a minute at most.
until_seen() {
    for _ in $(seq 6000); do
        "$@" && return 0
        sleep 0.01
    done
    return 1
}
converter_running() { [ "$(readlink "/proc/$CONVERTER_PID/exe" 2>/dev/null)" = "$PROGRAM" ]; }
logged_in() { grep -a -q -F "L O G I N" "$LOG" 2>/dev/null; }
port_set_up() { [ "$(stty -g -F "$ROOT/decoder-port")" != "$(stty -g -F "$DECODER")" ]; }

for moment in converter_running logged_in port_set_up; do
    for signal in TERM INT HUP; do
        world_create
        world_decoder
        world_standin
        LOG="$ROOT/drive_c/varo/log/FMSLOG.TXT"
        case_name="SIG$signal at $moment"
        world_converter AUTOSTART
        until_seen "$moment" || world_fail "$case_name: never came"
        kill -"$signal" "$CONVERTER_PID"
        status=0
        wait "$CONVERTER_PID" || status=$?
        CONVERTER_PID=
        errors=$(find "$ROOT" -name ERROR.TXT)
        [ -z "$errors" ] ||
            world_fail "$case_name: exit code $status, and in ERROR.TXT: $(cat $errors)"
        killed=$((128 + $(kill -l "$signal")))
        if [ "$status" -eq "$killed" ] && [ "$moment" = converter_running ]; then
            ! logged_in || world_fail "$case_name: ended by the signal after the login line"
            echo "$case_name: ended by the signal before the login line"
            world_destroy
            continue
        fi
        [ "$status" -eq 0 ] || world_fail "$case_name: exit code $status"
        world_fmslog | tail -n 1 | grep -a -q -F "L O G O U T (Ende von Varo-Serial) $VERSION" ||
            world_fail "$case_name: the logout line is not the last"
        echo "$case_name: ended in order"
        world_destroy
    done
done
echo "converter ended during its start: passed"
