# Sourced by the end-to-end tests of two converters started at the same moment.
# two_at_once ROUND DIR LOG SECONDS COMMAND...: starts COMMAND twice in DIR, both the moment one
# pipe opens; passes when exactly one of the two logs in (the LOGIN line in LOG, which is emptied
# first) and still runs SECONDS after its login. Ends both; calls fail otherwise. Needs
# world_wait_for (tools/scenario/world.sh) and fail.
# running_of PID...: how many of the processes still run.
running_of() {
    local count=0 pid
    for pid in "$@"; do
        if [ -e "/proc/$pid" ] && ! grep -q '^[0-9]* (.*) Z' "/proc/$pid/stat" 2>/dev/null; then
            count=$((count + 1))
        fi
    done
    echo "$count"
}
two_at_once() {
    local round=$1 dir=$2 log=$3 seconds=$4 pipe pids=() running=0 pid go
    shift 4
    : >"$log"
    pipe=$(mktemp -u "${TMPDIR:-/tmp}/varo-go.XXXXXX")
    mkfifo "$pipe"
    for _ in 1 2; do
        (cd "$dir" && read -r _ <"$pipe" && exec "$@") >/dev/null 2>&1 &
        pids+=($!)
    done
    # Held open here, the pipe keeps what is written until both have read their line.
    exec {go}<>"$pipe"
    for pid in "${pids[@]}"; do # both wait at the pipe
        for _ in $(seq 600); do
            ls -l "/proc/$pid/fd" 2>/dev/null | grep -q -F -- "$pipe" && break
            sleep 0.05
        done
    done
    printf 'go\ngo\n' >&"$go"
    world_wait_for "$log" "L O G I N" 60 || fail "round $round: no converter logged in"
    # The second one ends by itself once it has found the first; one that wrongly runs on does not.
    for _ in $(seq 1200); do
        [ "$(running_of "${pids[@]}")" -le 1 ] && break
        sleep 0.05
    done
    exec {go}>&-
    rm -f "$pipe"
    sleep "$seconds" # the login comes a second before the event loop: a second one would be there
    running=$(running_of "${pids[@]}")
    for pid in "${pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    [ "$running" -eq 1 ] || fail "round $round: $running converters run"
    [ "$(grep -a -c 'L O G I N' "$log")" -eq 1 ] || fail "round $round: both converters logged in"
}
