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
    for _ in $(seq 100); do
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
    for _ in $(seq 100); do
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

# world_wait_for FILE TEXT [SECONDS]: waits until the file holds the text.
world_wait_for() {
    local file=$1 text=$2 seconds=${3:-15}
    for _ in $(seq $((seconds * 20))); do
        grep -a -q -F -- "$text" "$file" 2>/dev/null && return 0
        sleep 0.05
    done
    echo "waited in vain for '$text' in $file" >&2
    return 1
}

world_send() {
    printf '%s\r' "$1" >&7
}

world_fmslog() { cat "$ROOT/drive_c/varo/log/FMSLOG.TXT" 2>/dev/null; }

world_destroy() {
    exec 7>&- 2>/dev/null || true
    for pid in ${CONVERTER_PID:-} ${STANDIN_PID:-} ${SOCAT_PID:-}; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$WORLD_TOP"
}
