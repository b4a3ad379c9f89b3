#!/usr/bin/env bash
# End to end on Linux: two converters started at the same moment; exactly one of them runs on,
# the other ends without a word. Repeated, since a race shows only now and then.
# Usage: converter_race_e2e.sh <source dir> <build dir>
set -euo pipefail
SOURCE=$1
BUILD=$2
. "$SOURCE/tools/scenario/world.sh"
world_create
FIRST='' SECOND=''
cleanup() {
    for pid in $FIRST $SECOND; do
        kill "$pid" 2>/dev/null || true
    done
    world_destroy
}
trap cleanup EXIT
LOG="$ROOT/drive_c/varo/log/FMSLOG.TXT"
fail() {
    echo "FAILED: $*" >&2
    echo "--- FMSLOG.TXT" >&2; world_fmslog >&2 || true
    exit 1
}
alive() { [ -e "/proc/$1" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null; }

for round in 1 2 3 4 5; do
    : >"$LOG"
    # Both wait on one pipe and start the moment it opens.
    rm -f "$ROOT/go"
    mkfifo "$ROOT/go"
    (cd "$ROOT/drive_c/varo" && read -r _ <"$ROOT/go" && exec "$BUILD/serial/wvaroserial") \
        >"$ROOT/first.out" 2>&1 &
    FIRST=$!
    (cd "$ROOT/drive_c/varo" && read -r _ <"$ROOT/go" && exec "$BUILD/serial/wvaroserial") \
        >"$ROOT/second.out" 2>&1 &
    SECOND=$!
    sleep 0.2
    printf 'go\ngo\n' >"$ROOT/go"
    world_wait_for "$LOG" "L O G I N" || fail "round $round: no converter logged in"
    sleep 2 # the login comes a second before the event loop; a second converter would be there
    running=0
    for pid in $FIRST $SECOND; do
        alive "$pid" && running=$((running + 1))
    done
    [ "$running" -eq 1 ] || fail "round $round: $running converters run"
    [ "$(grep -c 'L O G I N' "$LOG")" -eq 1 ] || fail "round $round: both converters logged in"
    for pid in $FIRST $SECOND; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    FIRST='' SECOND=''
done
echo "converters started together: passed"
