#!/usr/bin/env bash
# End to end on Linux: two converters started at the same moment; exactly one of them runs on,
# the other ends without a word. Repeated, since a race shows only now and then.
# Usage: converter_race_e2e.sh <source dir> <build dir>
set -euo pipefail
SOURCE=$1
BUILD=$2
. "$SOURCE/tools/scenario/world.sh"
. "$SOURCE/tests/e2e/two_at_once.sh"
world_create
trap world_destroy EXIT
LOG="$ROOT/drive_c/varo/log/FMSLOG.TXT"
fail() {
    echo "FAILED: $*" >&2
    echo "--- FMSLOG.TXT" >&2; world_fmslog >&2 || true
    exit 1
}

for round in 1 2 3 4 5; do
    two_at_once "$round" "$ROOT/drive_c/varo" "$LOG" 2 "$BUILD/serial/wvaroserial"
done
echo "converters started together: passed"
