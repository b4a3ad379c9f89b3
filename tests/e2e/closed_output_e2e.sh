#!/usr/bin/env bash
# End to end on Linux: both programs with their console (standard output) a pipe whose reader
# has gone, as under a launcher whose log reader has ended (`wvarostart | head -1`). Each case
# runs once without input and once with a terminal as standard input at which nobody types
# (e2e/silent_terminal.py): a box that the console does not take is answered as without a
# terminal, with its default, and the program goes on; its log files are written as always.
#   - wvarostart refused (REORG.CTL): the drive this start connected is disconnected, exit 0,
#     nothing is started;
#   - wvarostart with a forced update offered: it is installed, its success box answered, and
#     the new main program is started;
#   - wvaroserial AUTOSTART with a box at start-up (an unusable ELSDirectory) goes on: it
#     forwards a telegram and ends in order on SIGTERM.
# Usage: closed_output_e2e.sh <source dir> <build dir>
set -euo pipefail
SOURCE=$1
BUILD=$2
. "$SOURCE/tools/scenario/world.sh"
. "$SOURCE/tools/scenario/starter_world.sh"
world_create
trap world_destroy EXIT
START="$ROOT/drive_c/start"
DATA="$ROOT/unc/varosrv/varo/daten"
DRIVE="$ROOT/dosdevices/g:"
CONVERTER_SUITE="$ROOT/drive_c/varo"
FMSLOG="$CONVERTER_SUITE/log/FMSLOG.TXT"

fail() {
    echo "--- error output" >&2; cat "$ROOT/errors.out" >&2 || true
    world_fail "$@"
}

# Descriptor 3: the write end of a pipe whose reader has gone. The FIFO opened for reading and
# writing lets its write end open at once; then the reading side is closed for good, so every
# write to 3 fails with EPIPE (and raises SIGPIPE).
mkfifo "$ROOT/console"
exec 4<>"$ROOT/console" 3>"$ROOT/console" 4<&-

# with_input none|terminal COMMAND...: runs the command in place of this (sub)shell with
# standard input /dev/null or a terminal at which nobody types.
with_input() {
    local input=$1
    shift
    case $input in
    none) exec "$@" </dev/null ;;
    terminal) exec /usr/bin/python3 "$SOURCE/tests/e2e/silent_terminal.py" "$@" ;;
    esac
}

# run_starter INPUT: wvarostart in the suite START with its console on the closed pipe; its
# exit code in STATUS (141 when SIGPIPE killed it, 124 when it hung).
run_starter() {
    STATUS=0
    (cd "$START" && with_input "$1" timeout 60 "$BUILD/starter/wvarostart") >&3 \
        2>"$ROOT/errors.out" || STATUS=$?
}

# fresh_start: a suite START whose data directory G:\DATEN\ lies on the share \\VAROSRV\VARO.
fresh_start() {
    rm -rf "$START" "$DATA"
    rm -f "$DRIVE"
    starter_suite "$START" "$DATA" 'G:\DATEN\' '\\VAROSRV\VARO'
}

for input in none terminal; do
    # A refused start: its box takes OK, and the drive goes down.
    fresh_start
    touch "$DATA/REORG.CTL"
    run_starter "$input"
    [ "$STATUS" -eq 0 ] || fail "refused start ($input): exit code $STATUS"
    [ ! -L "$DRIVE" ] || fail "refused start ($input): drive G: stayed connected"
    [ "$(starter_runs "$START")" -eq 0 ] || fail "refused start ($input): the main program was started"
    grep -a -q -F "| >???< | WINPARAMETER Benutze VARO.INI in " "$START/LOG.TXT" ||
        fail "refused start ($input): no WINPARAMETER line in LOG.TXT"

    # A forced update: installed, its success box answered, the new program started.
    fresh_start
    rm "$START/WVARO"
    starter_program "$START/WVARO.EXE" old
    touch -d '2 hours ago' "$START/WVARO.EXE"
    starter_program "$DATA/WVARO.EXE" new
    printf '2.8 vom 28.12.2009\r\n' >"$DATA/VAROVER.INF"
    printf '[VaroUpdate]\r\nForce=YES\r\n' >>"$START/VARO.INI"
    run_starter "$input"
    [ "$STATUS" -eq 0 ] || fail "forced update ($input): exit code $STATUS"
    starter_update_installed "$START" "$DATA"
    [ "$(cat "$START/started.txt" 2>/dev/null)" = "new " ] ||
        fail "forced update ($input): the new program was not started once"
    [ "$(readlink "$DRIVE")" = "../unc/varosrv/varo" ] ||
        fail "forced update ($input): drive G: is not connected for the main program"
done

# The converter: its box at start-up is answered, and it runs on.
world_standin || fail "the DDE stand-in did not come up"
sed -i 's/^ELSDirectory=.*/ELSDirectory=C:\\NIRGENDS\\\r/' "$CONVERTER_SUITE/VARO.INI"
telegram=100
for input in none terminal; do
    rm -f "$FMSLOG"
    world_decoder
    (cd "$CONVERTER_SUITE" && with_input "$input" "$BUILD/serial/wvaroserial" AUTOSTART) >&3 \
        2>"$ROOT/errors.out" &
    CONVERTER_PID=$!
    for _ in $(seq 1200); do
        grep -a -q -F 'L O G I N   (Start Varo-Serial)' "$FMSLOG" 2>/dev/null && break
        kill -0 "$CONVERTER_PID" 2>/dev/null || break
        sleep 0.05
    done
    grep -a -q -F 'L O G I N   (Start Varo-Serial)' "$FMSLOG" 2>/dev/null ||
        fail "converter ($input): no login line after the box"
    world_wait_port_ready "$ROOT/decoder-port" "$DECODER" ||
        fail "converter ($input): the port was not set up"
    telegram=$((telegram + 1))
    world_send "$telegram"
    world_wait_for "$ROOT/pokes.txt" " Scanner Data $telegram" ||
        fail "converter ($input): telegram $telegram was not forwarded"
    kill -TERM "$CONVERTER_PID"
    status=0
    wait "$CONVERTER_PID" || status=$?
    CONVERTER_PID=
    [ "$status" -eq 0 ] || fail "converter ($input): exit code $status after SIGTERM"
    grep -a -q -F "Scan-OK:[$telegram]" "$FMSLOG" || fail "converter ($input): no Scan-OK line"
    tail -n 1 "$FMSLOG" | grep -a -q "L O G O U T (Ende von Varo-Serial)" ||
        fail "converter ($input): no logout line"
    # A fresh line for the next converter, whose set-up shows on its end as on a new port.
    exec 7>&-
    kill "$SOCAT_PID"
    wait "$SOCAT_PID" 2>/dev/null || true
    rm -f "$ROOT/decoder" "$ROOT/decoder-port" "$ROOT/dosdevices/com2"
done
echo "closed output end to end: passed"
