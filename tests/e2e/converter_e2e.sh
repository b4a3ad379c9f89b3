#!/usr/bin/env bash
# End to end on Linux: wvaroserial AUTOSTART reads telegrams from a pseudo-terminal on Com2 and
# pokes them to a DDE stand-in of the main program; a second instance ends silently; without a
# server the packets are logged and forwarding resumes when the server comes; SIGTERM ends the
# converter in order. Usage: converter_e2e.sh <source dir> <build dir>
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
echo "converter end to end: passed"
