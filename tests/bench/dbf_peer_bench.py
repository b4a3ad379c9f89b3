"""The peer figures of db_serv_bench: records read and written per second through Debian's
python3-dbf on the same table (code page 850, every text decoded and encoded), best of three
runs, printed as one more line of db_serv_bench's table. Run with /usr/bin/python3."""
import sys
import time

import dbf


def best_rate(run, count):
    best = 0.0
    for _ in range(3):
        start = time.perf_counter()
        run()
        best = max(best, count / (time.perf_counter() - start))
    return best


def read_all(table):
    size = 0
    for record in table:
        for value in record:
            size += 1 if value is not None else 0
    if size == 0:
        raise RuntimeError("nothing read")


def write_all(table):
    for n, record in enumerate(table, start=1):
        with record as r:
            r.name = "Schr\u00f6der %d" % n
            r.nummer = n


def main():
    table = dbf.Table(sys.argv[1], codepage="cp850")
    table.open(dbf.READ_WRITE)
    count = len(table)
    read = best_rate(lambda: read_all(table), count)
    written = best_rate(lambda: write_all(table), count)
    table.close()
    print("  %-34s %12.0f %12.0f" % ("python3-dbf %s" % ".".join(map(str, dbf.version)), read,
                                     written))


if __name__ == "__main__":
    main()
