#!/usr/bin/env bash
# End to end under Wine: "Beenden" answered Yes while an autostart still waits after its login
# line ends the converter in order; wvaroserial.exe AUTOSTART reads telegrams from a
# pseudo-terminal mapped to COM2 and pokes them to the DDE stand-in of the main program, which
# records them; a second instance ends silently; without a server the packets are logged and
# forwarding resumes when the server comes back; the end of the Windows session ends the
# converter in order. Runs in a prefix of its own: the converter pokes the fixed service "Varo",
# so its stand-in must not meet those of the other Wine tests in one wineserver.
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
SOCAT_PID='' STANDIN_PID='' CONVERTER_PID='' CHOOSER_PID=''

cleanup() {
    exec 3>&- 2>/dev/null || true
    wineserver -k 2>/dev/null || true # ends the converter and the stand-in
    for pid in $CONVERTER_PID $STANDIN_PID $CHOOSER_PID; do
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
for _ in $(seq 600); do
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

# reach_standin TELEGRAM: sends the telegram until the stand-in records it. A stand-in that has
# just announced its service cannot always be reached by every program yet: the converter then
# logs the packet as not forwarded, and it is sent again once the duplicate window (1 s) is over.
reach_standin() {
    local failed="Scan-FEHLER:[$1]" before
    for _ in 1 2 3 4 5; do
        before=$(grep -a -c -F "$failed" "$LOG" || true)
        send "$1"
        for _ in $(seq 1200); do
            grep -a -q -F "Scanner Data $1" "$POKES" 2>/dev/null && return 0
            [ "$(grep -a -c -F "$failed" "$LOG" || true)" -gt "$before" ] && break
            sleep 0.05
        done
        sleep 1.5
    done
    return 1
}
# start_standin [OPTIONS...]: the stand-in with further options (--hang-up, --delay MS).
start_standin() {
    wine "$BUILD/tools/varo-dde-standin.exe" --record "$(windows_path "$POKES")" "$@" \
        >"$WORK/standin.out" 2>&1 &
    STANDIN_PID=$!
    world_wait_for "$WORK/standin.out" "serving DDE service Varo"
}
# wait_end PID [SECONDS]: waits until the process has ended; its exit code in STATUS.
wait_end() {
    local pid=$1 seconds=${2:-20}
    for _ in $(seq $((seconds * 20))); do
        if [ ! -e "/proc/$pid" ] || grep -q '^[0-9]* (.*) Z' "/proc/$pid/stat" 2>/dev/null; then
            STATUS=0
            wait "$pid" || STATUS=$?
            return 0
        fi
        sleep 0.05
    done
    return 1
}
expect_pokes() { # the pokes, in order, as "<item> <value>" lines
    local expected=$1 actual
    for _ in $(seq 1200); do
        actual=$(grep -a ' Scanner ' "$POKES" 2>/dev/null | tr -d '\r' | cut -d' ' -f3- || true)
        [ "$actual" = "$expected" ] && return 0
        sleep 0.05
    done
    fail "pokes were '$actual', expected '$expected'"
}

start_standin || fail "the stand-in did not start"

# "Beenden" chosen, and its question answered Yes, the moment the login line of an autostart is
# there, while start-up still waits before it puts the converter into operation: the shell
# window closes in that wait, and the converter ends by itself in order, without opening the
# converter window and without a runtime error.
wine "$BUILD/tests/menu_chooser.exe" " Varo-Serial-Converter - 1.0-17.01.10-Build001" 22156 \
    "Varo-Serial Converter - Beenden" 6 "$(windows_path "$LOG")" "L O G I N" \
    >"$WORK/chooser.out" 2>&1 &
CHOOSER_PID=$!
(cd "$SUITE" && LD_PRELOAD="$SHIM" exec wine "$BUILD/serial/wvaroserial.exe" AUTOSTART) \
    >"$WORK/converter.out" 2>&1 &
CONVERTER_PID=$!
wait_end "$CONVERTER_PID" 60 || fail "the converter did not end after Beenden in its start"
CONVERTER_PID=
chooser=0
wait "$CHOOSER_PID" || chooser=$?
[ "$chooser" -eq 0 ] || fail "the chooser: $(cat "$WORK/chooser.out")"
errors=$(find "$SUITE" -iname ERROR.TXT)
[ -z "$errors" ] || fail "exit code $STATUS after Beenden in the start, ERROR.TXT: $(cat $errors)"
[ "$STATUS" -eq 0 ] || fail "exit code $STATUS after Beenden in the start"
tail -n 1 "$LOG" | grep -a -q "L O G O U T (Ende von Varo-Serial)" ||
    fail "Beenden in the start: the logout line is not the last"
[ "$(stty -g -F "$port")" = "$(stty -g -F "$WORK/decoder")" ] ||
    fail "Beenden in the start: the converter window was put into operation"
echo "Beenden answered Yes in the start: ended in order"
rm "$LOG"

# The converter is a windowed program: what it writes to standard output arrives here only
# because Wine hands a program its Unix descriptors as standard handles.
(cd "$SUITE" && LD_PRELOAD="$SHIM" exec wine "$BUILD/serial/wvaroserial.exe" AUTOSTART) \
    >"$WORK/converter.out" 2>&1 &
CONVERTER_PID=$!
world_wait_for "$LOG" "L O G I N   (Start Varo-Serial) 1.0-17.01.10-Build001" ||
    fail "no login line"

# A second instance finds the first one's window and ends without a word.
(cd "$SUITE" && timeout 30 wine "$BUILD/serial/wvaroserial.exe") \
    >"$WORK/second.out" 2>"$WORK/second.err" || fail "the second instance did not end by itself"
[ "$(grep -a -c 'L O G I N' "$LOG")" -eq 1 ] || fail "the second instance logged in"
[ ! -s "$WORK/second.out" ] || fail "the second instance said something"

world_wait_port_ready "$port" "$WORK/decoder" || fail "the converter did not open the port"
send 12345671
send 12345671
send '$42'
send '$'
send 7654321
expect_pokes $'Data 12345671\nCommand 42\nCommand \nData 7654321'
# Sixteen characters make the packet faulty; the rest of the line up to its CR is a packet.
send 12345678901234567
world_wait_for "$LOG" "FEHLER - BUFFER=" || fail "the over-long line was not reported"
expect_pokes $'Data 12345671\nCommand 42\nCommand \nData 7654321\nData 7'
for line in 'Scan-OK:[12345671]' 'Scan-OK:[$42]' 'Scan-OK:[7654321]' 'Scan-OK:[7]'; do
    grep -a -q -F "$line" "$LOG" || fail "no line $line"
done
[ "$(grep -a -c -F 'Scan-OK:[12345671]' "$LOG")" -eq 1 ] || fail "the duplicate was logged as new"

# Without the main program the packet is logged, and forwarding resumes when it comes back. The
# stand-in empties its record when it listens again, so 111 may not show up there later.
kill "$STANDIN_PID"
wait_end "$STANDIN_PID" || fail "the stand-in did not end"
STANDIN_PID=
send 111
world_wait_for "$LOG" "Scan-OK:[111]" || fail "no Scan-OK line without server"
world_wait_for "$WORK/converter.out" "no Server" || fail "no 'no Server' line"
start_standin || fail "the stand-in did not come back"
reach_standin 222 || fail "forwarding did not resume"
expect_pokes 'Data 222'

stop_standin() {
    kill "$STANDIN_PID"
    wait_end "$STANDIN_PID" || fail "the stand-in did not end"
    STANDIN_PID=
}

# A main program that ends the conversation after each answer loses no telegram of a burst.
stop_standin
start_standin --hang-up || fail "the hanging-up stand-in did not start"
reach_standin 999 || fail "the hanging-up stand-in was not reached"
world_burst 1001 1050 >&3
world_expect_burst "$POKES" "$LOG" 10 || fail "the hang-up burst"

# The end of the Windows session while 20 packets wait for a main program that does not answer:
# the converter stops forwarding, logs the waiting packets and ends in order before it answers
# WM_ENDSESSION. Wine then ends the process with exit code 0 in any case, so the logout line is
# what shows it.
stop_standin
start_standin --delay 600000 || fail "the silent stand-in did not start"
reach_standin 1999 || fail "the silent stand-in was not reached"
world_burst 2001 2020 >&3
world_wait_for "$LOG" "Scan-OK:[2001]" || fail "the first waiting packet was not taken"
started=$(date +%s%N)
# wineboot asks every program in turn; the stand-in, asleep in its answer, makes it wait and fail.
timeout 60 wineboot --end-session >"$WORK/wineboot.out" 2>&1 &
wait_end "$CONVERTER_PID" 60 || fail "the converter did not end with the session"
ended=$(date +%s%N)
CONVERTER_PID=
[ "$STATUS" -eq 0 ] || fail "exit code $STATUS at the end of the session"
echo "end of session with 20 waiting packets: ended after $(((ended - started) / 1000000000)) s"
world_expect_orderly_end "$LOG" 2001 2020 || fail "no orderly end"
echo "converter end to end under Wine: passed"
