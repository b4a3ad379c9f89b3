# Shell functions that lay out a suite for wvarostart: VARO.INI in the suite directory (the
# starter's current directory), the data directory with the tables the start-up checks, and the
# stand-in of the main program WVARO. Sourced by tools/demo and the starter's end-to-end tests.
#
# Needs: BUILD (the build directory of the platform the starter runs on).

# starter_table TABLE FIELD...: an empty table (a host path) with these fields (NAME:TYPE:LENGTH),
# made by the tests' table maker, which reads it back with the table engine.
starter_table() {
    local table=$1
    shift
    if [ -x "$BUILD/tests/make_table" ]; then
        "$BUILD/tests/make_table" "Z:${table//\//\\}" "$@"
    else
        wine "$BUILD/tests/make_table.exe" "Z:${table//\//\\}" "$@"
    fi
}

# starter_suite SUITE DATA DBFDIRECTORY SHARE: VARO.INI in SUITE naming the data directory as
# DBFDIRECTORY (a Windows path) reached through SHARE (may be empty), with TMP\ and LOG\ of the
# suite; the data directory DATA (host path) with KONST.DBF, EINM95.DBF and TEADR.DBF; the
# stand-in WVARO (WVARO.EXE when the stand-in is a Windows program).
starter_suite() {
    local suite=$1 data=$2 dbfdir=$3 share=$4 standin
    mkdir -p "$suite/tmp" "$suite/log" "$data"
    printf '[Directories]\r\nDBFDirectory=%s\r\nDBFFreigabename=%s\r\nTMPDirectory=C:\\VARO\\TMP\\\r\nLogDirectory=C:\\VARO\\LOG\\\r\n' \
        "$dbfdir" "$share" >"$suite/VARO.INI"
    starter_table "$data/KONST.DBF" NAME:C:30 WERT:C:60
    starter_table "$data/EINM95.DBF" NAME:C:30 EINSATZ:D:8
    starter_table "$data/TEADR.DBF" NAME:C:30 EMAIL1:C:60
    for standin in "$BUILD/tools/varo-wvaro-standin" "$BUILD/tools/varo-wvaro-standin.exe"; do
        [ -e "$standin" ] || continue
        case $standin in
        *.exe) cp "$standin" "$suite/WVARO.EXE" ;;
        *) cp "$standin" "$suite/WVARO" ;;
        esac
    done
    rm -f "$suite/WVARO.RUNS" "$suite/WVARO.CONFIRMED" "$suite/STARTOK\$"
}

# starter_program FILE NAME [PADDING BYTES]: a stand-in of the main program that notes its start
# (NAME and its arguments) in started.txt and, being up, deletes the start marker; the moment of
# that confirmation (date +%s%N) goes into confirmed.txt just before, so it is there once the
# starter can see the marker gone.
starter_program() {
    {
        printf '#!/bin/sh\necho "%s $*" >>started.txt\ndate +%%s%%N >confirmed.txt\nrm -f '"'"'STARTOK$'"'"'\nexit 0\n' "$2"
        if [ "${3:-0}" -gt 0 ]; then
            head -c "$3" /dev/zero | tr '\0' '#'
            echo
        fi
    } >"$1"
    chmod 755 "$1"
}

# starter_ended_on_confirmation CONFIRMED ENDED: the starter, which ended at ENDED (date +%s%N),
# ended soon after the main program's confirmation, whose moment the stand-in wrote into the file
# CONFIRMED, and not by the start handshake's time-out; else the caller's fail. The whole start
# before the confirmation (process start-up, update copy, a loaded machine) does not count. A
# starter that waits out its 10 seconds, counted from its start of the main program, ends 8
# seconds or more after the confirmation as long as the stand-in confirms within 2 seconds of
# that start (starter_program at once, varo-wvaro-standin after its second); one that sees the
# marker go ends within a moment, and the bound of 5 seconds leaves its own end (the last
# events, a sanitizer's exit) room on a loaded machine.
starter_ended_on_confirmation() {
    local confirmed taken
    confirmed=$(cat "$1" 2>/dev/null || true)
    [ -n "$confirmed" ] || fail "the main program noted no confirmation in $1"
    taken=$((($2 - confirmed) / 1000000))
    [ "$taken" -lt 5000 ] ||
        fail "the starter ended $taken ms after the confirmation: the start handshake ran into its time-out"
}

# starter_runs SUITE: how often the stand-in was started.
starter_runs() {
    if [ -f "$1/WVARO.RUNS" ]; then wc -l <"$1/WVARO.RUNS"; else echo 0; fi
}

# starter_data_refusals: the refused starts of a bad data directory, each through the caller's
# check_refused ARRANGE MESSAGE, which lays out a fresh suite, runs ARRANGE in it, starts the
# starter and expects MESSAGE alone. DATA and SUITE name the data and the suite directory.
starter_data_refusals() {
    check_refused 'rm "$DATA/KONST.DBF"' 'DBF-Directory ist fehlerhaft oder Konst.DBF fehlt !'
    check_refused 'sed -i "s/^DBFDirectory=.*/DBFDirectory=\r/" "$SUITE/VARO.INI"' \
        'Varo - Datenbanken fehlen oder fehlerhafter Eintrag in VARO.INI oder WIN.INI !'
    check_refused 'touch "$DATA/REORG.CTL"' \
        'Varo ist gesperrt - Bitte kontaktieren Sie Ihren Varo-Systemverwalter'
    check_refused 'rm "$DATA/EINM95.DBF"' \
        'Varo - Bitte installieren Sie zuerst das Varo-Windows/DOS-Update auf mind. 3.45-H / 2.85-H !'
    check_refused 'starter_table "$DATA/TEADR.DBF" NAME:C:30' \
        'Bitte zuerst Update auf mindestens Version 1.0P vom 16.4.2000 durchführen !'
}

# starter_update_installed SUITE DATA: after an accepted update, the suite's WVARO.EXE is the
# master of the data directory byte for byte with the master's date and time, and VAROVER.INF
# was copied along; each failing check goes to the caller's fail.
starter_update_installed() {
    cmp -s "$1/WVARO.EXE" "$2/WVARO.EXE" || fail "WVARO.EXE is not the master"
    [ "$(stat -c %Y "$1/WVARO.EXE")" = "$(stat -c %Y "$2/WVARO.EXE")" ] ||
        fail "the copy did not keep the master's date and time"
    cmp -s "$1/VAROVER.INF" "$2/VAROVER.INF" || fail "VAROVER.INF was not copied"
}
