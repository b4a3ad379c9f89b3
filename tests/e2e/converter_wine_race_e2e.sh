#!/usr/bin/env bash
# End to end under Wine: two converters started at the same moment; exactly one of them runs on,
# the other ends without a word. Repeated, since a race shows only now and then. Runs in a
# prefix of its own, so that no other test's converter window counts.
# usage: converter_wine_race_e2e.sh <source dir> <build dir>
set -euo pipefail
SOURCE=$1
BUILD=$2
. "$SOURCE/tools/scenario/world.sh"
. "$SOURCE/tests/e2e/two_at_once.sh"
PREFIX="$BUILD/e2e-race/wineprefix"
mkdir -p "$BUILD/e2e-race"
"$SOURCE/tools/wine-prefix" "$PREFIX"
export WINEPREFIX="$PREFIX" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
SUITE="$PREFIX/drive_c/varo"
LOG="$SUITE/log/FMSLOG.TXT"
trap 'wineserver -k 2>/dev/null || true' EXIT
fail() {
    echo "FAILED: $*" >&2
    echo "--- FMSLOG.TXT" >&2; cat "$LOG" >&2 || true
    exit 1
}

wineserver -k 2>/dev/null || true
rm -rf "$SUITE"
world_suite_files "$SUITE"
grep -q -i '^\[VARO\]' "$PREFIX/drive_c/windows/win.ini" 2>/dev/null ||
    printf '[VARO]\r\nDirectory=C:\\VARO\r\n' >>"$PREFIX/drive_c/windows/win.ini"
wineserver -p 60 # one server for all rounds, so the converters start as fast as Wine can

for round in 1 2 3 4; do
    two_at_once "$round" "$SUITE" "$LOG" 3 wine "$BUILD/serial/wvaroserial.exe"
done
echo "converters started together under Wine: passed"
