#!/usr/bin/python3
"""Interoperability of the table engine with Debian's independent dBASE libraries.

python3-dbf writes a table with memos and umlauts that the engine reads (db_interop dump);
the engine appends and changes records and memos (db_interop apply) that python3-dbf and
python3-dbfread read back equal. Run with Debian's interpreter: /usr/bin/python3 dbf_interop.py
<db_interop program>.
"""
import datetime
import os
import subprocess
import sys
import tempfile

import dbf
import dbfread

STRUCTURE = "NAME C(20); ZAHL N(8,2); DATUM D; FLAG L; NOTIZ M"
TYPES = {"NAME": "C", "ZAHL": "N", "DATUM": "D", "FLAG": "L", "NOTIZ": "M"}
WIDTH = {"NAME": 20}

# (name, number, date, flag, memo, deleted)
WRITTEN_BY_PYTHON = [
    ("Müller", 12.5, datetime.date(2020, 2, 29), True, "Notiz mit ß\r\nzweite Zeile", False),
    ("Ärger", -3.0, None, False, "", True),
    ("Öde Straße", 0.0, datetime.date(1999, 12, 31), False, "y" * 700 + "Ü", False),
    ("", 99999.99, datetime.date(2026, 1, 1), True, "kurz", False),
]

# What the engine writes: record 1 changed, three appended.
WRITTEN_BY_ENGINE = {
    1: ("Bäcker", 1.25, datetime.date(2000, 1, 1), False, "länger " * 200),
    2: ("Jürgen Groß", -1234.56, datetime.date(2026, 12, 17), True, "Zeile 1\r\nZeile 2 äöü"),
    3: ("ohne Memo", 7.0, None, False, ""),
    4: ("x" * 20, 0.5, datetime.date(1900, 1, 1), True, "Bruch ½ und Grad °"),
}


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def field_text(name, value):
    """A value as db_interop shows and takes it."""
    kind = TYPES[name]
    if kind == "C":
        return value.encode("cp850").ljust(WIDTH[name], b" ").hex()
    if kind == "M":
        return value.encode("cp850").hex()
    if kind == "N":
        return repr(float(value)).removesuffix(".0") if float(value).is_integer() else repr(value)
    if kind == "D":
        return value.strftime("%Y%m%d") if value else ""
    return "T" if value else "F"


def run(program, *arguments):
    result = subprocess.run([program, *arguments], capture_output=True, check=False)
    if result.returncode != 0:
        fail(f"db_interop {' '.join(arguments)}: {result.stderr.decode(errors='replace')}")
    return result.stdout.decode("ascii")


def python_writes_engine_reads(program):
    table = dbf.Table("PY.DBF", STRUCTURE, dbf_type="db3", codepage="cp850")
    table.open(dbf.READ_WRITE)
    for name, number, date, flag, memo, _ in WRITTEN_BY_PYTHON:
        table.append((name, number, date, flag, memo))
    for index, row in enumerate(WRITTEN_BY_PYTHON):
        if row[5]:
            dbf.delete(table[index])
    table.close()
    lines = run(program, "dump", "PY.DBF").splitlines()
    if len(lines) != len(WRITTEN_BY_PYTHON):
        fail(f"engine read {len(lines)} records, python wrote {len(WRITTEN_BY_PYTHON)}")
    for number, (line, row) in enumerate(zip(lines, WRITTEN_BY_PYTHON), start=1):
        names = ["NAME", "ZAHL", "DATUM", "FLAG", "NOTIZ"]
        expected = "\t".join(
            [str(number), "1" if row[5] else "0"]
            + [f"{n}={field_text(n, v)}" for n, v in zip(names, row[:5])]
        )
        if line != expected:
            fail(f"record {number}: engine read\n  {line}\nexpected\n  {expected}")


def engine_writes_python_reads(program):
    table = dbf.Table("ENG.DBF", STRUCTURE, dbf_type="db3", codepage="cp850")
    table.open(dbf.READ_WRITE)
    table.append(("alt", 1, None, False, "alte Notiz"))
    table.close()
    names = ["NAME", "ZAHL", "DATUM", "FLAG", "NOTIZ"]
    with open("changes.txt", "w", encoding="ascii") as changes:
        for record, row in WRITTEN_BY_ENGINE.items():
            where = str(record) if record == 1 else "+"
            pairs = [f"{n}={field_text(n, v)}" for n, v in zip(names, row)]
            changes.write("\t".join([where, *pairs]) + "\n")
    run(program, "apply", "ENG.DBF", "changes.txt")

    expected = [row for _, row in sorted(WRITTEN_BY_ENGINE.items())]
    table = dbf.Table("ENG.DBF", codepage="cp850")
    table.open(dbf.READ_ONLY)
    if len(table) != len(expected):
        fail(f"python3-dbf reads {len(table)} records, the engine wrote {len(expected)}")
    for number, (record, row) in enumerate(zip(table, expected), start=1):
        got = (record.name.rstrip(), float(record.zahl), record.datum or None,
               bool(record.flag), record.notiz)
        if got != row:
            fail(f"python3-dbf record {number}: {got!r} != {row!r}")
    today = datetime.date.today()
    if abs((table.last_update - today).days) > 1:
        fail(f"last update {table.last_update}, today is {today}")
    table.close()

    rows = list(dbfread.DBF("ENG.DBF", encoding="cp850", char_decode_errors="strict"))
    if len(rows) != len(expected):
        fail(f"python3-dbfread reads {len(rows)} records, the engine wrote {len(expected)}")
    for number, (record, row) in enumerate(zip(rows, expected), start=1):
        got = (record["NAME"], float(record["ZAHL"]), record["DATUM"], record["FLAG"],
               record["NOTIZ"] or "")
        if got != row:
            fail(f"python3-dbfread record {number}: {got!r} != {row!r}")


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="varo-dbf-interop-") as scratch:
        os.environ["VARO_WINROOT"] = os.path.join(scratch, "root")
        os.chdir(scratch)
        python_writes_engine_reads(program)
        engine_writes_python_reads(program)
        os.chdir("/")
    print("engine and python3-dbf / python3-dbfread agree")


if __name__ == "__main__":
    main()
