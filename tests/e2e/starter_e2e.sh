#!/usr/bin/env bash
# End to end on Linux: wvarostart connects drive G: to the share \\VAROSRV\VARO, checks the data
# directory G:\DATEN\, and starts the stand-in of the main program once, which deletes STARTOK$
# after a moment; the starter ends within about that moment and leaves the drive connected.
# Each failing check shows its message to the headless operator, disconnects the drive that
# this start connected and starts nothing.
# usage: starter_e2e.sh <source dir> <build dir>
set -euo pipefail
SOURCE=$1
BUILD=$2
. "$SOURCE/tools/scenario/starter_world.sh"
ROOT=$(mktemp -d "${TMPDIR:-/tmp}/varo-starter.XXXXXX")
# Programs that the test starts to hold a file, ended by release_holders.
HOLDERS=()
release_holders() {
    local holder
    for holder in "${HOLDERS[@]}"; do
        kill "$holder" 2>/dev/null || true
        wait "$holder" 2>/dev/null || true
    done
    HOLDERS=()
}
trap 'release_holders; rm -rf "$ROOT"' EXIT
export VARO_WINROOT="$ROOT"
mkdir -p "$ROOT/dosdevices" "$ROOT/drive_c/windows" "$ROOT/unc/varosrv/varo"
ln -s ../drive_c "$ROOT/dosdevices/c:"
ln -s / "$ROOT/dosdevices/z:"
SUITE="$ROOT/drive_c/varo"
DATA="$ROOT/unc/varosrv/varo/daten"
DRIVE="$ROOT/dosdevices/g:"
OUT="$ROOT/starter.out"

fail() {
    echo "FAILED: $*" >&2
    echo "--- starter output" >&2; cat "$OUT" >&2 || true
    echo "--- LOG.TXT" >&2; cat "$SUITE/LOG.TXT" >&2 || true
    exit 1
}
fresh_suite() {
    rm -rf "$SUITE" "$DATA"
    rm -f "$DRIVE"
    starter_suite "$SUITE" "$DATA" 'G:\DATEN\' '\\VAROSRV\VARO'
    printf '[VARO]\r\nDirectory=C:\\VARO\r\n' >"$ROOT/drive_c/windows/win.ini"
}
# run_starter DIR: runs wvarostart in DIR; its exit code in STATUS, the moment it ended in ENDED
# (date +%s%N).
run_starter() {
    STATUS=0
    (cd "$1" && exec timeout 30 "$BUILD/starter/wvarostart") >"$OUT" 2>&1 </dev/null || STATUS=$?
    ENDED=$(date +%s%N)
}
# refused MESSAGE: the start showed exactly this box, ended with 0 and started nothing.
refused() {
    [ "$STATUS" -eq 0 ] || fail "exit code $STATUS"
    grep -q -F -x -- "[Hinweis] $1 -> OK" "$OUT" || fail "no message '$1'"
    [ "$(grep -c '^\[' "$OUT")" -eq 1 ] || fail "more than one message"
    [ "$(starter_runs "$SUITE")" -eq 0 ] || fail "the main program was started"
}

# A good start: the main program is started once; the starter ends about a second later. The
# temporary directory, given in lower case and without its backslash, is written back as tested.
fresh_suite
sed -i 's/^TMPDirectory=.*/TMPDirectory=c:\\varo\\tmp\r/' "$SUITE/VARO.INI"
run_starter "$SUITE"
[ "$STATUS" -eq 0 ] || fail "exit code $STATUS after a good start"
[ ! -s "$OUT" ] || fail "a good start said something"
[ "$(starter_runs "$SUITE")" -eq 1 ] || fail "the main program was not started once"
[ ! -e "$SUITE/STARTOK\$" ] || fail "STARTOK\$ is still there"
starter_ended_on_confirmation "$SUITE/WVARO.CONFIRMED" "$ENDED"
[ "$(readlink "$DRIVE")" = "../unc/varosrv/varo" ] || fail "drive G: is not connected to the share"
grep -a -q "| >???< | WINPARAMETER Benutze VARO.INI in " "$SUITE/LOG.TXT" ||
    fail "no WINPARAMETER line in LOG.TXT"
[ -e "$SUITE/tmp/TEST" ] && [ -e "$SUITE/log/TEST" ] || fail "the directories were not tested"
grep -a -q -F -x $'TMPDirectory=C:\\VARO\\TMP\\\r' "$SUITE/VARO.INI" ||
    fail "TMPDirectory not written back"

# A drive that is connected to the share already is taken as it is.
rm -f "$SUITE/WVARO.RUNS"
run_starter "$SUITE"
[ "$STATUS" -eq 0 ] && [ "$(starter_runs "$SUITE")" -eq 1 ] || fail "second start"

# Each failing check shows its message, disconnects the drive and starts nothing.
check_refused() { # ARRANGE MESSAGE [DRIVE AFTERWARDS: gone|kept]
    fresh_suite
    eval "$1"
    run_starter "$SUITE"
    refused "$2"
    case ${3:-gone} in
    gone) [ ! -L "$DRIVE" ] || fail "drive G: stayed connected after '$2'" ;;
    kept) [ -L "$DRIVE" ] || fail "drive G: was disconnected after '$2'" ;;
    esac
}
check_refused 'rm "$SUITE/VARO.INI"; printf "[VARO]\r\nDirectory=\r\n" >"$ROOT/drive_c/windows/win.ini"' \
    'VARO.INI fehlt oder fehlerhafter Eintrag in WIN.INI !'
grep -a -q -F 'Directory=C:\varo' "$ROOT/drive_c/windows/win.ini" ||
    fail "the empty suite directory entry was not written"
# A FIFO as WIN.INI is a file that cannot be read, not one to wait on (run_starter's time-out
# ends a starter that hangs in its open).
check_refused 'rm "$SUITE/VARO.INI" "$ROOT/drive_c/windows/win.ini"; mkfifo "$ROOT/drive_c/windows/win.ini"' \
    'VARO.INI fehlt oder fehlerhafter Eintrag in WIN.INI !'
[ -p "$ROOT/drive_c/windows/win.ini" ] || fail "the FIFO as WIN.INI was replaced"
rm "$ROOT/drive_c/windows/win.ini"
check_refused 'rm -rf "$ROOT/unc/varosrv/varo"' \
    'Server oder Freigabename ungültig oder nicht vorhanden'
check_refused 'mkdir -p "$ROOT/unc/varosrv/andere"; ln -s ../unc/varosrv/andere "$DRIVE"' \
    'Der vorgegebene Laufwerksbuchstabe ist bereits mit \\varosrv\andereverbunden !' kept
starter_data_refusals

# A log directory that takes no file is only reported: the start goes on.
fresh_suite
sed -i 's/^LogDirectory=.*/LogDirectory=C:\\NIRGENDS\\\r/' "$SUITE/VARO.INI"
run_starter "$SUITE"
[ "$STATUS" -eq 0 ] || fail "exit code $STATUS with a bad log directory"
grep -q -F '[Hinweis] VARO.INI - Fehlerhafter Eintrag in ´LogDirectory´ ! -> OK' "$OUT" ||
    fail "no message about the log directory"
[ "$(starter_runs "$SUITE")" -eq 1 ] || fail "the main program was not started"

# A TEADR.DBF that cannot be opened is a runtime error: the report names the file and the cause
# on the console and in LOG.TXT, and the start is refused as every other one: nothing is
# started, and the drive this start connected is disconnected, unless the program that holds
# the table open keeps it in use.
runtime_error_refused() { # CAUSE
    [ "$STATUS" -eq 1 ] || fail "exit code $STATUS with TEADR.DBF unusable"
    grep -q -F '[wvarostart] Laufzeitfehler: ' "$OUT" || fail "no error box"
    grep -q -F 'Filename: G:\DATEN\TEADR.DBF' "$OUT" || fail "the report does not name TEADR.DBF"
    grep -q -F -- "$1" "$OUT" || fail "the report does not name the cause '$1'"
    grep -a -q -F '| >???< | Laufzeitfehler: ' "$SUITE/LOG.TXT" &&
        grep -a -q -F '; Filename: G:\DATEN\TEADR.DBF; ' "$SUITE/LOG.TXT" ||
        fail "no LOG.TXT line naming TEADR.DBF"
    [ "$(starter_runs "$SUITE")" -eq 0 ] || fail "the main program was started"
}
fresh_suite
printf 'keine Tabelle' >"$DATA/TEADR.DBF"
run_starter "$SUITE"
runtime_error_refused 'Description: '
[ ! -L "$DRIVE" ] || fail "drive G: stayed connected after the runtime error"
fresh_suite
(exec 9<"$DATA/TEADR.DBF" && flock -x 9 && exec sleep 600) &
HOLDER=$!
for _ in $(seq 600); do
    flock -n -s "$DATA/TEADR.DBF" true || break
    sleep 0.05
done
run_starter "$SUITE"
kill "$HOLDER" 2>/dev/null || true
wait "$HOLDER" 2>/dev/null || true
runtime_error_refused 'Ursache: Datei wird von einem anderen Programm benutzt'
grep -q -F '[Hinweis] Varo kann das Netzlaufwerk nicht trennen, da es noch in Benutzung ist ! -> OK' "$OUT" ||
    fail "the drive in use by the holder was not told"

# hold_open FILE: a program keeps FILE open, so the drive it lies on is in use.
hold_open() {
    (exec 9<"$1" && exec sleep 600) &
    HOLDERS+=("$!")
    for _ in $(seq 600); do
        [ "$(readlink -f "/proc/$!/fd/9")" = "$(readlink -f "$1")" ] && return 0
        sleep 0.05
    done
    fail "the holder of $1 did not open it"
}
# The workstation's WVARO.EXE two hours old and a newer master in the data directory.
newer_master() {
    mv "$SUITE/WVARO" "$SUITE/WVARO.EXE"
    touch -d '2 hours ago' "$SUITE/WVARO.EXE"
    cp -p "$SUITE/WVARO.EXE" "$ROOT/old.exe"
    { cat "$SUITE/WVARO.EXE"; echo neu; } >"$DATA/WVARO.EXE"
}
arrange_locked() { touch "$DATA/REORG.CTL"; }
arrange_locked_in_use() {
    arrange_locked
    hold_open "$DATA/KONST.DBF"
}
arrange_no_table() { printf 'keine Tabelle' >"$DATA/TEADR.DBF"; }
arrange_no_table_in_use() {
    arrange_no_table
    hold_open "$DATA/KONST.DBF"
}
# Another program holds the workstation's WVARO.EXE, so the copy cannot take its place.
arrange_update_held() {
    newer_master
    (exec 9<"$SUITE/WVARO.EXE" && flock -s 9 && exec sleep 600) &
    HOLDERS+=("$!")
    for _ in $(seq 600); do
        flock -n -x "$SUITE/WVARO.EXE" true || return 0
        sleep 0.05
    done
    fail "the holder of WVARO.EXE did not lock it"
}
# newer_release: a newer master WVARO.EXE, and the workstation's VAROVER.INF and bServ20.dll old
# beside newer ones in the data directory, which the install copies after the program.
newer_release() {
    newer_master
    printf '2.8 alt' >"$SUITE/VAROVER.INF"
    printf 'alt' >"$SUITE/bServ20.dll"
    touch -d '2 hours ago' "$SUITE/VAROVER.INF" "$SUITE/bServ20.dll"
    printf '2.9 neu' >"$DATA/VAROVER.INF"
    printf 'neu' >"$DATA/bServ20.dll"
}
# newer_large_release: the same with a master of 64 MB, so that its copy takes a while.
newer_large_release() {
    newer_release
    head -c 64M /dev/zero >>"$DATA/WVARO.EXE"
}
old_kept() { cmp -s "$SUITE/WVARO.EXE" "$ROOT/old.exe" || fail "WVARO.EXE was changed"; }
installed() { cmp -s "$SUITE/WVARO.EXE" "$DATA/WVARO.EXE" || fail "WVARO.EXE was not installed"; }
release_installed() {
    installed
    cmp -s "$SUITE/VAROVER.INF" "$DATA/VAROVER.INF" || fail "VAROVER.INF was not installed"
    cmp -s "$SUITE/bServ20.dll" "$DATA/bServ20.dll" || fail "bServ20.dll was not installed"
}
# A request to end (SIGTERM, SIGINT, SIGHUP) at each box that a start can show before the main
# program is started, waiting at a pseudo-terminal for its answer: the box ends, and the start
# takes the way out of a refused one: the drive this start connected goes down unless a program
# keeps it in use, nothing is started, no box comes twice, and the program ends by itself (at a
# box that comes after the request the request is made again: it ends that box too). An install
# that has begun runs to its end first: a request at its success box, or during the copy of the
# program (when its temporary file appears), still leaves the program, its note and the library
# installed, and the boxes after it end without the request made again.
# Each case: arrangement | text of the box, or file: and the name of the file | answer to the one
# question before it (-: none) | exit code | drive G: afterwards | check afterwards | a question
# after the request: insist (the request again) or once (the program ends it by itself).
while IFS='|' read -r arrange box answer code drive check later; do
    for signal in TERM INT HUP; do
        fresh_suite
        "$arrange"
        answers=()
        [ "$answer" = - ] || answers=(--answer "$answer")
        case $box in
        file:*) trigger=(--at-file "${box#file:}") ;;
        *) trigger=(--at "$box") ;;
        esac
        [ "$later" = insist ] || trigger+=(--once)
        STATUS=0
        (cd "$SUITE" && exec /usr/bin/python3 "$SOURCE/tests/e2e/signal_at_question.py" \
            "${trigger[@]}" "${answers[@]}" --exit "$code" "$BUILD/starter/wvarostart" "SIG$signal") \
            >"$OUT" 2>&1 </dev/null || STATUS=$?
        release_holders
        [ "$STATUS" -eq 0 ] || fail "SIG$signal at '$box': $(tail -n 1 "$OUT")"
        case $drive in
        gone) [ ! -L "$DRIVE" ] || fail "drive G: stayed connected after SIG$signal at '$box'" ;;
        kept) [ -L "$DRIVE" ] || fail "drive G: was disconnected after SIG$signal at '$box'" ;;
        esac
        [ "$(starter_runs "$SUITE")" -eq 0 ] ||
            fail "the main program was started after SIG$signal at '$box'"
        "$check"
    done
done <<'CASES'
arrange_locked|Varo ist gesperrt|-|0|gone|true|insist
arrange_locked_in_use|nicht trennen||0|kept|true|insist
arrange_no_table|Laufzeitfehler|-|1|gone|true|insist
arrange_no_table_in_use|Laufzeitfehler|-|1|kept|true|insist
newer_master|[Varo - Update]|-|0|gone|old_kept|insist
arrange_update_held|Zugriffsfehler auf die lokale WVARO.EXE|1|0|gone|old_kept|insist
newer_master|Update wurde erfolgreich|1|0|gone|installed|insist
newer_release|Update wurde erfolgreich|1|0|gone|release_installed|once
newer_large_release|file:.WVARO.EXE.*.tmp|1|0|gone|release_installed|once
CASES

# A request to end while the splash window waits for the main program's handshake: the main
# program has been started, so the start is no longer refused: the drive stays connected for it
# and nothing asks to disconnect it; the main program runs on and confirms its start. Its start
# takes 8 seconds here, so the starter ends by the request, before the handshake and before its
# own 10-second time-out, while the marker still waits for the main program.
fresh_suite
echo 8000 >"$SUITE/WVARO.DELAY"
(cd "$SUITE" && exec "$BUILD/starter/wvarostart") >"$OUT" 2>&1 </dev/null &
STARTER=$!
for _ in $(seq 600); do
    [ "$(starter_runs "$SUITE")" -eq 0 ] || break
    sleep 0.05
done
[ "$(starter_runs "$SUITE")" -eq 1 ] || fail "the main program was not started"
kill -TERM "$STARTER"
STATUS=0
wait "$STARTER" || STATUS=$?
[ -e "$SUITE/STARTOK\$" ] || fail "the starter did not end before the main program's handshake"
[ "$STATUS" -eq 0 ] || fail "exit code $STATUS after SIGTERM during the wait for the handshake"
! grep -q 'nicht trennen' "$OUT" || fail "the drive of the started main program was to be disconnected"
[ "$(readlink "$DRIVE")" = "../unc/varosrv/varo" ] ||
    fail "drive G: was disconnected under the started main program"
for _ in $(seq 600); do
    [ -e "$SUITE/STARTOK\$" ] || break
    sleep 0.05
done
[ ! -e "$SUITE/STARTOK\$" ] || fail "the main program did not run on"
[ "$(starter_runs "$SUITE")" -eq 1 ] || fail "the main program was started more than once"

echo "starter end to end: passed"
