# Shell functions that set up a scratch Windows root for wvaroserial on Linux: VARO.INI, the data
# directory with KONST.DBF, a pseudo-terminal pair standing in for the decoder on Com2, the DDE
# stand-in of the main program, and the converter itself. Sourced by tools/demo and the
# end-to-end test; they set ROOT, DECODER (the decoder's end of the line) and the PIDs.
#
# Needs: BUILD (the Linux build directory), socat.

# world_create [LENGTH]: the root, nested deeper until its path has LENGTH characters at least.
world_create() {
    WORLD_TOP=$(mktemp -d "${TMPDIR:-/tmp}/varo-world.XXXXXX")
    ROOT=$WORLD_TOP
    while [ "${#ROOT}" -lt "${1:-0}" ]; do
        ROOT="$ROOT/$(printf 'w%.0s' $(seq 40))"
    done
    mkdir -p "$ROOT"
    export VARO_WINROOT="$ROOT"
    mkdir -p "$ROOT/dosdevices" "$ROOT/drive_c/windows"
    ln -s ../drive_c "$ROOT/dosdevices/c:"
    ln -s / "$ROOT/dosdevices/z:"
    world_suite_files "$ROOT/drive_c/varo"
    printf '[VARO]\r\nDirectory=C:\\VARO\r\n' >"$ROOT/drive_c/windows/win.ini"
}

# world_suite_files DIR: the suite directory's VARO.INI and the data directory with KONST.DBF.
world_suite_files() {
    local suite=$1
    mkdir -p "$suite/daten" "$suite/log" "$suite/tmp"
    printf '[Directories]\r\nDBFDirectory=C:\\VARO\\DATEN\\\r\nLogDirectory=C:\\VARO\\LOG\\\r\nTMPDirectory=C:\\VARO\\TMP\\\r\nELSDirectory=\r\n' \
        >"$suite/VARO.INI"
    # A dBASE III table header without fields or records: enough for the existence check.
    printf '\x03\x7e\x0c\x11\x00\x00\x00\x00\x21\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0d\x1a' \
        >"$suite/daten/KONST.DBF"
}

world_decoder() {
    socat "pty,raw,echo=0,link=$ROOT/decoder-port" "pty,raw,echo=0,link=$ROOT/decoder" \
        >"$ROOT/socat.log" 2>&1 &
    SOCAT_PID=$!
    for _ in $(seq 600); do
        [ -e "$ROOT/decoder" ] && [ -e "$ROOT/decoder-port" ] && break
        sleep 0.05
    done
    ln -s "$(readlink -f "$ROOT/decoder-port")" "$ROOT/dosdevices/com2"
    DECODER="$ROOT/decoder"
    exec 7<>"$DECODER"
}

# world_standin [OPTIONS...]: the stand-in with further options (--hang-up, --delay MS).
world_standin() {
    "$BUILD/tools/varo-dde-standin" --root "$ROOT" --record "$ROOT/pokes.txt" "$@" \
        >"$ROOT/standin.out" 2>&1 &
    STANDIN_PID=$!
    for _ in $(seq 600); do
        [ -S "$ROOT/run/dde/varo" ] && return 0
        sleep 0.05
    done
    return 1
}

# world_converter ARGS...: starts wvaroserial in the suite directory, console output to a file.
world_converter() {
    (cd "$ROOT/drive_c/varo" && exec "$BUILD/serial/wvaroserial" "$@") \
        >"$ROOT/converter.out" 2>&1 &
    CONVERTER_PID=$!
}

# world_wait_for FILE TEXT [SECONDS]: waits until the file holds the text; by default as long as
# only a hang takes, also on a loaded machine.
world_wait_for() {
    local file=$1 text=$2 seconds=${3:-60}
    for _ in $(seq $((seconds * 20))); do
        grep -a -q -F -- "$text" "$file" 2>/dev/null && return 0
        sleep 0.05
    done
    echo "waited in vain for '$text' in $file" >&2
    return 1
}

# world_wait_port_ready PORT DECODER [SECONDS]: waits until the converter has set up its end PORT
# of the pseudo-terminal pair: both ends start alike, the converter's setup (9600 baud) makes
# its end differ. It sets the line after it has opened the port and emptied its queues, so what
# the decoder sends from then on is read.
world_wait_port_ready() {
    local port=$1 decoder=$2 seconds=${3:-60}
    for _ in $(seq $((seconds * 20))); do
        [ "$(stty -g -F "$port" 2>/dev/null)" != "$(stty -g -F "$decoder" 2>/dev/null)" ] &&
            return 0
        sleep 0.05
    done
    echo "the converter did not set up $port" >&2
    return 1
}

world_send() {
    printf '%s\r' "$1" >&7
}

world_fmslog() { cat "$ROOT/drive_c/varo/log/FMSLOG.TXT" 2>/dev/null; }

# world_fail MESSAGE: says what failed, shows the log, the pokes and the converter's output, and
# ends the script.
world_fail() {
    echo "FAILED: $*" >&2
    echo "--- FMSLOG.TXT" >&2; world_fmslog >&2 || true
    echo "--- pokes" >&2; cat "$ROOT/pokes.txt" >&2 || true
    echo "--- converter output" >&2; cat "$ROOT/converter.out" >&2 || true
    exit 1
}

# world_count TEXT FILE: how many lines of the file hold the text.
world_count() { grep -a -c -F -- "$1" "$2" 2>/dev/null || true; }

# world_burst FIRST LAST: prints the telegrams FIRST to LAST, each ended by CR, for one write.
world_burst() {
    local telegrams=''
    for number in $(seq "$1" "$2"); do telegrams+="$number"$'\r'; done
    printf '%s' "$telegrams"
}

# world_expect_burst POKES LOG PREFIX: all 50 telegrams of a burst whose numbers begin with PREFIX
# reached the record POKES, and none of them failed in LOG; else a message and status 1.
world_expect_burst() {
    local pokes=$1 log=$2 prefix=$3
    for _ in $(seq 900); do
        [ "$(world_count " Scanner Data $prefix" "$pokes")" -ge 50 ] && break
        sleep 0.1
    done
    sleep 0.5
    [ "$(world_count " Scanner Data $prefix" "$pokes")" -eq 50 ] ||
        { echo "not all 50 telegrams of the burst arrived" >&2; return 1; }
    [ "$(world_count "Scan-FEHLER:[$prefix" "$log")" -eq 0 ] ||
        { echo "pokes of the burst failed" >&2; return 1; }
    echo "hang-up burst: 50 of 50 telegrams forwarded"
}

# world_expect_orderly_end LOG FIRST LAST: the converter stopped forwarding at the end (the poke
# under way aside), every packet FIRST to LAST was forwarded or logged as not forwarded, and the
# logout line is the last; else a message and status 1.
world_expect_orderly_end() {
    local log=$1 first=$2 last=$3 number
    [ "$(world_count "Scan-OK:[${first:0:2}" "$log")" -le 2 ] ||
        { echo "forwarding went on after the request to end" >&2; return 1; }
    for number in $(seq "$first" "$last"); do
        [ "$(world_count "Scan-OK:[$number]" "$log")" -ne 0 ] ||
            [ "$(world_count "Scan-FEHLER:[$number] nicht weitergegeben - Programmende" "$log")" -ne 0 ] ||
            { echo "packet $number left no trace" >&2; return 1; }
    done
    tail -n 1 "$log" | grep -a -q "L O G O U T (Ende von Varo-Serial) 1.0-17.01.10-Build001" ||
        { echo "no logout line" >&2; return 1; }
}

world_destroy() {
    { exec 7>&-; } 2>/dev/null || true # stderr stays, for a world made after this one
    for pid in ${CONVERTER_PID:-} ${STANDIN_PID:-} ${SOCAT_PID:-}; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$WORLD_TOP"
}
