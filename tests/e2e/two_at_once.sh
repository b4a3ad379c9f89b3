# Sourced by the end-to-end tests of two converters started at the same moment.
# two_at_once ROUND DIR LOG SECONDS COMMAND...: starts COMMAND twice in DIR, both the moment one
# pipe opens; passes when exactly one of the two logs in (the LOGIN line in LOG, which is emptied
# first) and still runs SECONDS after its login. Ends both; calls fail otherwise. Needs
# world_wait_for (tools/scenario/world.sh) and fail.
two_at_once() {
    local round=$1 dir=$2 log=$3 seconds=$4 pipe pids=() running=0 pid
    shift 4
    : >"$log"
    pipe=$(mktemp -u "${TMPDIR:-/tmp}/varo-go.XXXXXX")
    mkfifo "$pipe"
    for _ in 1 2; do
        (cd "$dir" && read -r _ <"$pipe" && exec "$@") >/dev/null 2>&1 &
        pids+=($!)
    done
    sleep 0.2
    printf 'go\ngo\n' >"$pipe"
    rm -f "$pipe"
    world_wait_for "$log" "L O G I N" 30 || fail "round $round: no converter logged in"
    sleep "$seconds" # the login comes a second before the event loop: a second one would be there
    for pid in "${pids[@]}"; do
        if [ -e "/proc/$pid" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$pid/stat" 2>/dev/null; then
            running=$((running + 1))
        fi
    done
    for pid in "${pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    [ "$running" -eq 1 ] || fail "round $round: $running converters run"
    [ "$(grep -a -c 'L O G I N' "$log")" -eq 1 ] || fail "round $round: both converters logged in"
}
