#!/usr/bin/env bash
# End to end on Linux: wvarostart finds a newer master WVARO.EXE in the data directory and offers
# the update; without a terminal the console operator answers the dialog.
#   accept:    a forced update ("Abbruch" hidden) is installed: the workstation's WVARO.EXE is
#              the master byte for byte with the master's date, the new program is started and
#              deletes STARTOK$, and the next start offers nothing; an update that is not forced
#              is declined ("Abbruch") and the old program starts.
#   writer:    the admin's copy of a new master WVARO.EXE has emptied it, written 1 MB of 3 MB and
#              holds it open for writing: a forced update meanwhile tells the access error, and
#              the old program stays byte for byte and starts; the next start, after the copy
#              has ended, installs the whole new program and starts it.
#   disk-full: the workstation's directory is a small tmpfs that the master does not fit into:
#              the copy breaks off, the message tells it, and the old program stays byte for byte
#              and starts. Needs the right to mount (CI runs as root); skipped (77) without it.
#   file-size-limit: an admin's limit on the size of files (`ulimit -f 1024`) below the 3 MB of
#              the master: the copy fails as on a full disk instead of ending the starter, the
#              message tells it, the old program stays byte for byte and starts, and the data
#              drive G: that this start connected stays connected for it.
# Usage: starter_update_e2e.sh <source dir> <build dir> accept|writer|disk-full|file-size-limit
set -euo pipefail
SOURCE=$1
BUILD=$2
CASE=$3
. "$SOURCE/tools/scenario/world.sh"
. "$SOURCE/tools/scenario/starter_world.sh"
world_create
MOUNTED=''
WRITER=''
cleanup() {
    [ -z "$WRITER" ] || kill "$WRITER" 2>/dev/null || true
    [ -z "$MOUNTED" ] || umount "$MOUNTED" 2>/dev/null || true
    world_destroy
}
trap cleanup EXIT
SUITE="$ROOT/drive_c/varo"
DATEN="$SUITE/daten"
: >"$DATEN/EINM95.DBF"
# TEADR.DBF of the current data version: a dBASE III header with the one field EMAIL1 C(60).
{
    printf '\x03\x7e\x0c\x11\x00\x00\x00\x00\x41\x00\x3d\x00'
    head -c 20 /dev/zero
    printf 'EMAIL1'
    head -c 5 /dev/zero
    printf 'C\x00\x00\x00\x00\x3c\x00'
    head -c 14 /dev/zero
    printf '\x0d\x1a'
} >"$DATEN/TEADR.DBF"

fail() {
    echo "FAILED: $*" >&2
    echo "--- starter output" >&2; cat "$ROOT/starter.out" >&2 || true
    exit 1
}

# starter DIR: runs wvarostart in DIR without a terminal; its console output goes to
# starter.out. It must end soon after the main program confirmed its start, not by the start
# handshake's time-out.
starter() {
    rm -f "$1/confirmed.txt"
    (cd "$1" && exec timeout 30 "$BUILD/starter/wvarostart") </dev/null >"$ROOT/starter.out" 2>&1 ||
        fail "wvarostart did not end in order"
    starter_ended_on_confirmation "$1/confirmed.txt" "$(date +%s%N)"
}

# refused_update DIR: a start in DIR whose update copy is refused tells the access error, never a
# success, keeps the old WVARO.EXE (old.exe) whole, leaves no temporary copy beside it and starts
# it.
refused_update() {
    starter "$1"
    grep -q -F '[Hinweis] Zugriffsfehler auf die lokale WVARO.EXE ! -> OK' "$ROOT/starter.out" ||
        fail "the refused copy was not told"
    ! grep -q 'erfolgreich' "$ROOT/starter.out" || fail "a refused copy was told as a success"
    cmp -s "$1/WVARO.EXE" "$ROOT/old.exe" || fail "the old WVARO.EXE is not whole"
    ! ls -A "$1" | grep -q '\.tmp$' || fail "a temporary copy was left: $(ls -A "$1")"
    [ "$(cat "$1/started.txt")" = "old " ] || fail "the old program was not started"
}

case $CASE in
accept)
    starter_program "$SUITE/WVARO.EXE" old
    touch -d '2 hours ago' "$SUITE/WVARO.EXE"
    starter_program "$DATEN/WVARO.EXE" new 100000
    printf '2.8 vom 28.12.2009\r\n' >"$DATEN/VAROVER.INF"
    cp -p "$SUITE/WVARO.EXE" "$ROOT/old.exe"

    # Not forced: nobody at a terminal declines the offer.
    starter "$SUITE"
    grep -q '^\[Varo - Update\] Es wurde eine neue Version' "$ROOT/starter.out" ||
        fail "the update was not offered"
    grep -q -- '-> Abbruch$' "$ROOT/starter.out" || fail "the offer was not declined"
    cmp -s "$SUITE/WVARO.EXE" "$ROOT/old.exe" || fail "the declined update changed WVARO.EXE"
    [ "$(cat "$SUITE/started.txt")" = "old " ] || fail "the old program was not started"
    [ ! -e "$SUITE/STARTOK\$" ] || fail "the start marker stayed"

    # Forced: "Abbruch" is hidden, so the install button is pressed.
    printf '[VaroUpdate]\r\nForce=YES\r\n' >>"$SUITE/VARO.INI"
    rm -f "$SUITE/started.txt"
    starter "$SUITE"
    grep -q -- '-> Neue Varo-Version installieren$' "$ROOT/starter.out" ||
        fail "the forced update was not installed"
    grep -q -F '[Hinweis] Update wurde erfolgreich durchgeführt ! -> OK' "$ROOT/starter.out" ||
        fail "no success message"
    starter_update_installed "$SUITE" "$DATEN"
    [ -x "$SUITE/WVARO.EXE" ] || fail "the new program is not executable"
    [ "$(cat "$SUITE/started.txt")" = "new " ] || fail "the new program was not started"

    starter "$SUITE"
    ! grep -q 'Varo - Update' "$ROOT/starter.out" || fail "the same update was offered again"
    ;;
writer)
    printf '[VaroUpdate]\r\nForce=YES\r\n' >>"$SUITE/VARO.INI"
    starter_program "$SUITE/WVARO.EXE" old
    touch -d '2 hours ago' "$SUITE/WVARO.EXE"
    cp -p "$SUITE/WVARO.EXE" "$ROOT/old.exe"
    starter_program "$ROOT/new.exe" new 3000000
    printf '2.9\r\n' >"$DATEN/VAROVER.INF"
    # The admin's copy: it goes on with the rest once a line comes through the FIFO.
    mkfifo "$ROOT/go"
    (
        exec 3>"$DATEN/WVARO.EXE"
        head -c 1000000 "$ROOT/new.exe" >&3
        echo "first part written" >"$ROOT/writer.out"
        read -r _ <"$ROOT/go"
        tail -c +1000001 "$ROOT/new.exe" >&3
    ) &
    WRITER=$!
    world_wait_for "$ROOT/writer.out" "first part written" || fail "the admin's copy did not start"

    refused_update "$SUITE"

    echo >"$ROOT/go"
    wait "$WRITER" || fail "the admin's copy failed"
    WRITER=''
    cmp -s "$DATEN/WVARO.EXE" "$ROOT/new.exe" || fail "the admin's copy is not whole"
    rm -f "$SUITE/started.txt"
    starter "$SUITE"
    grep -q -F '[Hinweis] Update wurde erfolgreich durchgeführt ! -> OK' "$ROOT/starter.out" ||
        fail "the whole master was not installed at the next start"
    starter_update_installed "$SUITE" "$DATEN"
    [ "$(cat "$SUITE/started.txt")" = "new " ] || fail "the new program was not started"
    ;;
disk-full)
    WORK="$ROOT/drive_c/full"
    mkdir -p "$WORK"
    if ! mount -t tmpfs -o size=256k tmpfs "$WORK" 2>/dev/null; then
        echo "skipped: a tmpfs cannot be mounted here"
        exit 77
    fi
    MOUNTED=$WORK
    cp "$SUITE/VARO.INI" "$WORK/VARO.INI"
    printf '[VaroUpdate]\r\nForce=YES\r\n' >>"$WORK/VARO.INI"
    starter_program "$WORK/WVARO.EXE" old 20000
    touch -d '2 hours ago' "$WORK/WVARO.EXE"
    starter_program "$DATEN/WVARO.EXE" new 1000000
    cp -p "$WORK/WVARO.EXE" "$ROOT/old.exe"

    refused_update "$WORK"
    leftovers=$(ls -A "$WORK" |
        grep -v -x -e VARO.INI -e WVARO.EXE -e started.txt -e confirmed.txt -e LOG.TXT || true)
    [ -z "$leftovers" ] || fail "left behind: $leftovers"
    ;;
file-size-limit)
    WORK="$ROOT/drive_c/limited"
    SHARED="$ROOT/unc/varosrv/varo/daten"
    starter_suite "$WORK" "$SHARED" 'G:\DATEN\' '\\VAROSRV\VARO'
    rm "$WORK/WVARO"
    printf '[VaroUpdate]\r\nForce=YES\r\n' >>"$WORK/VARO.INI"
    starter_program "$WORK/WVARO.EXE" old
    touch -d '2 hours ago' "$WORK/WVARO.EXE"
    starter_program "$SHARED/WVARO.EXE" new 3000000
    cp -p "$WORK/WVARO.EXE" "$ROOT/old.exe"

    (ulimit -f 1024 && refused_update "$WORK")
    [ "$(readlink "$ROOT/dosdevices/g:")" = "../unc/varosrv/varo" ] ||
        fail "drive G: is not connected for the main program"
    ;;
*)
    echo "unknown case $CASE" >&2
    exit 2
    ;;
esac
echo "starter update e2e ($CASE): all checks passed"
