#!/usr/bin/env bash
# End to end under Wine: wvarostart.exe checks the data directory C:\VARO\DATEN\ and starts the
# stand-in WVARO.EXE once, which deletes STARTOK$ after a moment; the starter ends within about
# that moment. Each failing check shows its message box, which varo-box-answerer reads and
# presses OK, and the starter starts nothing. Wine has no network: a configured share gets
# "Netzwerk ist nicht gestartet" (1222). A forced update of a newer master WVARO.EXE is
# installed: the answerer presses "Neue Varo-Version installieren". Uses the prefix of the
# converter's end to end (the two never run at the same time).
# usage: starter_wine_e2e.sh <source dir> <build dir>
set -euo pipefail
SOURCE=$1
BUILD=$2
. "$SOURCE/tools/scenario/starter_world.sh"
PREFIX="$BUILD/e2e/wineprefix"
mkdir -p "$BUILD/e2e"
"$SOURCE/tools/wine-prefix" "$PREFIX"
export WINEPREFIX="$PREFIX" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WORK=$(mktemp -d "${TMPDIR:-/tmp}/varo-starter-wine.XXXXXX")
SUITE="$PREFIX/drive_c/varo"
DATA="$SUITE/daten"
WININI="$PREFIX/drive_c/windows/win.ini"
OUT="$WORK/starter.out"
ANSWERS="$WORK/answers.out"
ANSWERER_PID=''

cleanup() {
    touch "$WORK/stop"
    [ -z "$ANSWERER_PID" ] || wait "$ANSWERER_PID" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    echo "--- starter output" >&2; cat "$OUT" >&2 || true
    echo "--- message boxes" >&2; cat "$ANSWERS" >&2 || true
    exit 1
}
windows_path() { local path=$1; echo "Z:${path//\//\\}"; }
suite_directory_entry() { # VALUE: the [VARO] Directory entry of Wine's WIN.INI
    local others
    others=$(awk 'BEGIN { skip = 0 } /^\[/ { skip = tolower($0) ~ /^\[varo\]/ } !skip' "$WININI" 2>/dev/null || true)
    printf '%s\n[VARO]\r\nDirectory=%s\r\n' "$others" "$1" >"$WININI"
}
fresh_suite() {
    rm -rf "$SUITE"
    starter_suite "$SUITE" "$DATA" 'C:\VARO\DATEN\' ''
}
# run_starter: runs wvarostart.exe in the suite directory; STATUS, the moment it ended in ENDED
# (date +%s%N) and the message boxes it showed in BOXES.
run_starter() {
    local before
    before=$(wc -l <"$ANSWERS")
    STATUS=0
    (cd "$SUITE" && exec timeout 60 wine "$BUILD/starter/wvarostart.exe") >"$OUT" 2>&1 </dev/null ||
        STATUS=$?
    ENDED=$(date +%s%N)
    sleep 0.3 # the answerer's last line
    BOXES=$(tail -n +$((before + 1)) "$ANSWERS" | tr -d '\r')
}
refused() {
    [ "$STATUS" -eq 0 ] || fail "exit code $STATUS"
    [ "$BOXES" = "[Hinweis] $1 -> OK" ] || fail "message boxes were '$BOXES', expected '$1'"
    [ "$(starter_runs "$SUITE")" -eq 0 ] || fail "the main program was started"
}

wineserver -k 2>/dev/null || true
suite_directory_entry 'C:\VARO'
: >"$ANSWERS"
wine "$BUILD/tools/varo-box-answerer.exe" 600 "$(windows_path "$WORK/stop")" \
    'Varo - Update' 'Neue Varo-Version installieren' >"$ANSWERS" 2>&1 &
ANSWERER_PID=$!

# A good start: WVARO.EXE is started once and the starter ends about a second later.
fresh_suite
run_starter
[ "$STATUS" -eq 0 ] || fail "exit code $STATUS after a good start"
[ -z "$BOXES" ] || fail "a good start showed '$BOXES'"
for _ in $(seq 300); do [ "$(starter_runs "$SUITE")" -ge 1 ] && break; sleep 0.1; done
[ "$(starter_runs "$SUITE")" -eq 1 ] || fail "WVARO.EXE was not started once"
[ ! -e "$SUITE/STARTOK\$" ] || fail "STARTOK\$ is still there"
starter_ended_on_confirmation "$SUITE/WVARO.CONFIRMED" "$ENDED"
grep -a -q "| >???< | WINPARAMETER Benutze VARO.INI in " "$SUITE/LOG.TXT" ||
    fail "no WINPARAMETER line in LOG.TXT"

check_refused() { # ARRANGE MESSAGE
    fresh_suite
    eval "$1"
    run_starter
    refused "$2"
}
check_refused 'printf "[Directories]\r\nDBFDirectory=G:\\\\DATEN\\\\\r\nDBFFreigabename=\\\\\\\\VAROSRV\\\\VARO\r\n" >"$SUITE/VARO.INI"' \
    'Netzwerk ist nicht gestartet'
starter_data_refusals
check_refused 'rm "$SUITE/VARO.INI"; suite_directory_entry ""' \
    'VARO.INI fehlt oder fehlerhafter Eintrag in WIN.INI !'
grep -a -q -i -F 'Directory=C:\varo' "$WININI" || fail "the empty suite directory entry was not written"
suite_directory_entry 'C:\VARO'

# A TEADR.DBF that is no table is a runtime error: its report names the file, in the error box
# and in LOG.TXT, and the start is refused.
fresh_suite
printf 'keine Tabelle' >"$DATA/TEADR.DBF"
run_starter
[ "$STATUS" -eq 1 ] || fail "exit code $STATUS with a broken TEADR.DBF"
grep -q -F '[wvarostart] Laufzeitfehler: ' <<<"$BOXES" || fail "no error box, boxes were '$BOXES'"
grep -q -F 'Filename: C:\VARO\DATEN\TEADR.DBF' <<<"$BOXES" ||
    fail "the error box does not name TEADR.DBF: '$BOXES'"
grep -a -q -F '; Filename: C:\VARO\DATEN\TEADR.DBF; ' "$SUITE/LOG.TXT" ||
    fail "no LOG.TXT line naming TEADR.DBF"
[ "$(starter_runs "$SUITE")" -eq 0 ] || fail "the main program was started"

# A forced update: the master WVARO.EXE in the data directory is newer and carries other bytes;
# the answerer presses the install button, the workstation gets the master with its date, the
# new program is started, and the next start offers nothing.
fresh_suite
printf '[VaroUpdate]\r\nForce=YES\r\n' >>"$SUITE/VARO.INI"
touch -d '2 hours ago' "$SUITE/WVARO.EXE"
{ cat "$SUITE/WVARO.EXE"; printf 'newer master'; } >"$DATA/WVARO.EXE"
printf '2.8 vom 28.12.2009\r\n' >"$DATA/VAROVER.INF"
run_starter
[ "$STATUS" -eq 0 ] || fail "exit code $STATUS after the update"
expected_boxes='[Varo - Update] Es wurde eine neue Version von Varo gefunden. Möchten Sie diese neue Version auf Ihrem Arbeitsplatz installieren ? -> Neue Varo-Version installieren
[Hinweis] Update wurde erfolgreich durchgeführt ! -> OK'
[ "$BOXES" = "$expected_boxes" ] || fail "the update showed '$BOXES'"
starter_update_installed "$SUITE" "$DATA"
[ "$(starter_runs "$SUITE")" -eq 1 ] || fail "the new WVARO.EXE was not started once"
[ ! -e "$SUITE/STARTOK\$" ] || fail "the new WVARO.EXE did not complete the handshake"
run_starter
[ -z "$BOXES" ] || fail "the second start showed '$BOXES'"
[ "$(starter_runs "$SUITE")" -eq 2 ] || fail "the second start did not start WVARO.EXE"
echo "starter end to end under Wine: passed"
