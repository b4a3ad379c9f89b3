#!/usr/bin/env bash
# End to end under Wine: two converters started at the same moment; exactly one of them runs on,
# the other ends without a word. Repeated, since a race shows only now and then. Runs in a
# prefix of its own, so that no other test's converter window counts.
# usage: converter_wine_race_e2e.sh <source dir> <build dir>
set -euo pipefail
SOURCE=$1
BUILD=$2
. "$SOURCE/tools/scenario/world.sh"
PREFIX="$BUILD/e2e-race/wineprefix"
mkdir -p "$BUILD/e2e-race"
"$SOURCE/tools/wine-prefix" "$PREFIX"
export WINEPREFIX="$PREFIX" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WORK=$(mktemp -d "${TMPDIR:-/tmp}/varo-wine-race.XXXXXX")
SUITE="$PREFIX/drive_c/varo"
LOG="$SUITE/log/FMSLOG.TXT"
FIRST='' SECOND=''
cleanup() {
    wineserver -k 2>/dev/null || true
    for pid in $FIRST $SECOND; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    echo "--- FMSLOG.TXT" >&2; cat "$LOG" >&2 || true
    exit 1
}
alive() { [ -e "/proc/$1" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null; }

wineserver -k 2>/dev/null || true
rm -rf "$SUITE"
world_suite_files "$SUITE"
grep -q -i '^\[VARO\]' "$PREFIX/drive_c/windows/win.ini" 2>/dev/null ||
    printf '[VARO]\r\nDirectory=C:\\VARO\r\n' >>"$PREFIX/drive_c/windows/win.ini"
wineserver -p 60 # one server for all rounds, so the converters start as fast as Wine can

for round in 1 2 3 4; do
    : >"$LOG"
    # Both wait on one pipe and start the moment it opens.
    rm -f "$WORK/go"
    mkfifo "$WORK/go"
    (cd "$SUITE" && read -r _ <"$WORK/go" && exec wine "$BUILD/serial/wvaroserial.exe") \
        >"$WORK/first.out" 2>&1 &
    FIRST=$!
    (cd "$SUITE" && read -r _ <"$WORK/go" && exec wine "$BUILD/serial/wvaroserial.exe") \
        >"$WORK/second.out" 2>&1 &
    SECOND=$!
    sleep 0.2
    printf 'go\ngo\n' >"$WORK/go"
    world_wait_for "$LOG" "L O G I N" 30 || fail "round $round: no converter logged in"
    sleep 3 # the login comes a second before the event loop; a second converter would be there
    running=0
    for pid in $FIRST $SECOND; do
        alive "$pid" && running=$((running + 1))
    done
    [ "$running" -eq 1 ] || fail "round $round: $running converters run"
    [ "$(grep -a -c 'L O G I N' "$LOG")" -eq 1 ] || fail "round $round: both converters logged in"
    for pid in $FIRST $SECOND; do
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    FIRST='' SECOND=''
done
echo "converters started together under Wine: passed"
