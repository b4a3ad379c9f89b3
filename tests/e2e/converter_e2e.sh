#!/usr/bin/env bash
# End to end on Linux: wvaroserial AUTOSTART reads telegrams from a pseudo-terminal on Com2 and
# pokes them to a DDE stand-in of the main program; a second instance ends silently; without a
# server the packets are logged and forwarding resumes when the server comes; SIGTERM ends the
# converter in order. Then once more under an admin's limit on the size of files that FMSLOG.TXT
# has reached: every telegram is forwarded, the log lines that do not fit are left out whole and
# counted, and SIGTERM still ends the converter in order.
# Usage: converter_e2e.sh <source dir> <build dir>
set -euo pipefail
SOURCE=$1
BUILD=$2
. "$SOURCE/tools/scenario/world.sh"
world_create
trap world_destroy EXIT
world_decoder
world_standin
LOG="$ROOT/drive_c/varo/log/FMSLOG.TXT"

fail() { world_fail "$@"; }
expect_pokes() { # the pokes, in order, as "<item> <value>" lines
    local expected=$1 actual
    for _ in $(seq 1200); do
        actual=$(grep -a ' Scanner ' "$ROOT/pokes.txt" 2>/dev/null | cut -d' ' -f3- || true)
        [ "$actual" = "$expected" ] && return 0
        sleep 0.05
    done
    fail "pokes were '$actual', expected '$expected'"
}

world_converter AUTOSTART
world_wait_for "$LOG" "L O G I N   (Start Varo-Serial) 1.0-17.01.10-Build001" || fail "no login line"

# A second instance finds the first one's window and ends without a word.
(cd "$ROOT/drive_c/varo" && timeout 20 "$BUILD/serial/wvaroserial") >"$ROOT/second.out" 2>&1 ||
    fail "the second instance did not end by itself"
[ "$(grep -c 'L O G I N' "$LOG")" -eq 1 ] || fail "the second instance logged in"
[ ! -s "$ROOT/second.out" ] || fail "the second instance said something"

world_wait_port_ready "$ROOT/decoder-port" "$DECODER" || fail "the converter did not open the port"
world_send 12345671
world_send 12345671
world_send '$42'
world_send '$'
world_send 7654321
expect_pokes $'Data 12345671\nCommand 42\nCommand \nData 7654321'
# Sixteen characters make the packet faulty; the rest of the line up to its CR is a packet.
world_send 12345678901234567
world_wait_for "$LOG" "FEHLER - BUFFER=" || fail "the over-long line was not reported"
expect_pokes $'Data 12345671\nCommand 42\nCommand \nData 7654321\nData 7'
for line in 'Scan-OK:[12345671]' 'Scan-OK:[$42]' 'Scan-OK:[7654321]'; do
    grep -a -q -F "$line" "$LOG" || fail "no line $line"
done

# Without the main program the packet is logged, and forwarding resumes when it comes back.
kill "$STANDIN_PID"
wait "$STANDIN_PID" 2>/dev/null || true
world_send 111
world_wait_for "$LOG" "Scan-OK:[111]" || fail "no Scan-OK line without server"
world_wait_for "$ROOT/converter.out" "no Server" || fail "no 'no Server' line"
world_standin || fail "the stand-in did not come back"
world_send 222
for _ in $(seq 200); do
    grep -a -q ' Scanner Data 222' "$ROOT/pokes.txt" && break
    sleep 0.05
done
grep -a -q ' Scanner Data 222' "$ROOT/pokes.txt" || fail "forwarding did not resume"
grep -a -q ' Scanner Data 111' "$ROOT/pokes.txt" && fail "a packet without server was poked later"

kill -TERM "$CONVERTER_PID"
status=0
wait "$CONVERTER_PID" || status=$?
CONVERTER_PID=
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
world_fmslog | tail -n 1 | grep -q "L O G O U T (Ende von Varo-Serial)" || fail "no logout line"

# A file size limit (`ulimit -f 10`, 10240 bytes) that FMSLOG.TXT has all but reached: a write past
# it fails as on a full disk, instead of ending the converter. A fresh line for the new converter,
# whose set-up shows on its end as on a new port.
exec 7>&-
kill "$SOCAT_PID"
wait "$SOCAT_PID" 2>/dev/null || true
rm -f "$ROOT/decoder" "$ROOT/decoder-port" "$ROOT/dosdevices/com2"
world_decoder
{
    head -c 10218 /dev/zero | tr '\0' 'x'
    printf '\r\n'
} >"$LOG"
cp "$LOG" "$ROOT/full.txt"
(cd "$ROOT/drive_c/varo" && ulimit -f 10 && exec "$BUILD/serial/wvaroserial" AUTOSTART) \
    >"$ROOT/converter.out" 2>&1 &
CONVERTER_PID=$!
world_wait_port_ready "$ROOT/decoder-port" "$DECODER" || fail "limited: the port was not set up"
for telegram in 901 902 903 904 905 906; do
    world_send "$telegram"
    world_wait_for "$ROOT/pokes.txt" " Scanner Data $telegram" ||
        fail "limited: telegram $telegram was not forwarded"
done
# Room again: the next line tells how many lines are missing: the login and the six telegrams.
mv "$LOG" "$ROOT/full-at-end.txt"
kill -TERM "$CONVERTER_PID"
status=0
wait "$CONVERTER_PID" || status=$?
CONVERTER_PID=
[ "$status" -eq 0 ] || fail "limited: exit code $status after SIGTERM"
cmp -s "$ROOT/full-at-end.txt" "$ROOT/full.txt" || fail "limited: a cut line in the full log"
missing=$(head -n 1 "$LOG" |
    sed -n 's/^.* | >>> FMSLOG.TXT war nicht beschreibbar: \([0-9]*\) Zeile(n) fehlen\r$/\1/p')
[ "${missing:-0}" -eq 7 ] || fail "limited: ${missing:-no} missing lines counted, not 7"
tail -n 1 "$LOG" | grep -a -q "L O G O U T (Ende von Varo-Serial)" || fail "limited: no logout line"
echo "converter end to end: passed"
