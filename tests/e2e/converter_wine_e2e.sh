#!/usr/bin/env bash
# End to end under Wine: wvaroserial.exe AUTOSTART reads telegrams from a pseudo-terminal mapped to
# COM2 and pokes them to the DDE stand-in of the main program, which records them. Runs in a
# prefix of its own: the converter pokes the fixed service "Varo", so its stand-in must not meet
# those of the other Wine tests in one wineserver.
# usage: converter_wine_e2e.sh <source dir> <build dir> <modem shim.so>
set -euo pipefail
SOURCE=$1
BUILD=$2
SHIM=$3
. "$SOURCE/tools/scenario/world.sh"
PREFIX="$BUILD/e2e/wineprefix"
mkdir -p "$BUILD/e2e"
"$SOURCE/tools/wine-prefix" "$PREFIX"
export WINEPREFIX="$PREFIX" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WORK=$(mktemp -d "${TMPDIR:-/tmp}/varo-wine-e2e.XXXXXX")
SUITE="$PREFIX/drive_c/varo"
LOG="$SUITE/log/FMSLOG.TXT"
POKES="$WORK/pokes.txt"
SOCAT_PID='' STANDIN_PID='' CONVERTER_PID=''

cleanup() {
    exec 3>&- 2>/dev/null || true
    wineserver -k 2>/dev/null || true # ends the converter and the stand-in
    for pid in $CONVERTER_PID $STANDIN_PID; do
        kill "$pid" 2>/dev/null || true
    done
    [ -z "$SOCAT_PID" ] || kill -KILL "$SOCAT_PID" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$WORK"
    rm -f "$PREFIX/dosdevices/com2"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    echo "--- FMSLOG.TXT" >&2; cat "$LOG" >&2 || true
    echo "--- pokes" >&2; cat "$POKES" >&2 || true
    echo "--- converter output" >&2; cat "$WORK/converter.out" >&2 || true
    echo "--- stand-in output" >&2; cat "$WORK/standin.out" >&2 || true
    exit 1
}
windows_path() { local path=$1; echo "Z:${path//\//\\}"; }

# A wineserver left from an earlier run would keep its old port mapping.
wineserver -k 2>/dev/null || true
rm -rf "$SUITE"
world_suite_files "$SUITE"
grep -q -i '^\[VARO\]' "$PREFIX/drive_c/windows/win.ini" 2>/dev/null ||
    printf '[VARO]\r\nDirectory=C:\\VARO\r\n' >>"$PREFIX/drive_c/windows/win.ini"

# One socat joins the decoder's end to the converter's; the registry maps COM2 for every
# wineserver start, the link for the one that runs now.
socat "pty,raw,echo=0,ignoreeof,link=$WORK/port" "pty,raw,echo=0,ignoreeof,link=$WORK/decoder" \
    >"$WORK/socat.log" 2>&1 &
SOCAT_PID=$!
for _ in $(seq 200); do
    [ -e "$WORK/port" ] && [ -e "$WORK/decoder" ] && break
    sleep 0.05
done
[ -e "$WORK/port" ] && [ -e "$WORK/decoder" ] || fail "socat made no pseudo-terminals"
port=$(readlink -f "$WORK/port")
timeout 30 wine reg add 'HKLM\Software\Wine\Ports' /v COM2 /d "$port" /f >/dev/null 2>&1 ||
    fail "cannot map COM2"
ln -sfn "$port" "$PREFIX/dosdevices/com2"
exec 3<>"$WORK/decoder"
send() { printf '%s\r' "$1" >&3; }

wine "$BUILD/tools/varo-dde-standin.exe" --record "$(windows_path "$POKES")" \
    >"$WORK/standin.out" 2>&1 &
STANDIN_PID=$!
world_wait_for "$WORK/standin.out" "serving DDE service Varo" 30 || fail "the stand-in did not start"

(cd "$SUITE" && LD_PRELOAD="$SHIM" exec wine "$BUILD/serial/wvaroserial.exe" AUTOSTART) \
    >"$WORK/converter.out" 2>&1 &
CONVERTER_PID=$!
world_wait_for "$LOG" "L O G I N   (Start Varo-Serial)" 30 || fail "no login line"
sleep 1.5 # the converter window opens the port half a second after the login

send 12345671
send 12345671
send '$42'
send 7654321
expected=$'Data 12345671\nCommand 42\nData 7654321'
for _ in $(seq 200); do
    actual=$(grep -a ' Scanner ' "$POKES" 2>/dev/null | tr -d '\r' | cut -d' ' -f3- || true)
    [ "$actual" = "$expected" ] && break
    sleep 0.05
done
[ "$actual" = "$expected" ] || fail "pokes were '$actual', expected '$expected'"
for line in 'Scan-OK:[12345671]' 'Scan-OK:[$42]' 'Scan-OK:[7654321]'; do
    grep -a -q -F "$line" "$LOG" || fail "no line $line"
done
[ "$(grep -a -c -F 'Scan-OK:[12345671]' "$LOG")" -eq 1 ] || fail "the duplicate was logged as new"
echo "converter end to end under Wine: passed"
