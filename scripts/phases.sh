# Wall time of each phase of a script, printed as a table when the script ends
# (also when a phase fails). Sourced by main.sh and test.sh.
#
#   phase NAME COMMAND...        runs COMMAND and records its time
#   phase_start NAME COMMAND...  runs COMMAND in the background, its output to a log
#   phase_join NAME              waits for it, prints its log and records its time

phase_names=()
phase_times=()
phase_script_start=$SECONDS
declare -A phase_pids=()
phase_dir="$(mktemp -d)"

phase_record() {
    phase_names+=("$1")
    phase_times+=("$2")
}

phase() {
    local name="$1"; shift
    local start=$SECONDS status=0
    echo "=== $name"
    # Not "|| status=$?": that would switch errexit off inside COMMAND.
    set +e
    ( set -e; "$@" )
    status=$?
    set -e
    phase_record "$name$([ "$status" -eq 0 ] || echo " (failed)")" $((SECONDS - start))
    return "$status"
}

phase_start() {
    local name="$1"; shift
    local key="${#phase_pids[@]}"
    echo "=== $name (in the background)"
    (
        start=$SECONDS
        status=0
        set +e
        ( set -e; "$@" ) > "$phase_dir/$key.log" 2>&1
        status=$?
        echo "$((SECONDS - start)) $status" > "$phase_dir/$key.done"
        exit "$status"
    ) &
    phase_pids[$name]="$! $key"
}

phase_join() {
    local name="$1"
    local pid key seconds status
    read -r pid key <<< "${phase_pids[$name]}"
    wait "$pid" || true
    echo "=== $name (ran in the background)"
    cat "$phase_dir/$key.log"
    read -r seconds status < "$phase_dir/$key.done" || { seconds=0; status=1; }
    phase_record "$name (in the background)$([ "$status" -eq 0 ] || echo " (failed)")" "$seconds"
    return "$status"
}

phase_kill_tree() {
    local child
    for child in $(pgrep -P "$1" 2> /dev/null); do
        phase_kill_tree "$child"
    done
    kill "$1" 2> /dev/null || true
}

phase_report() {
    local status=$?
    local i
    # A failure leaves nothing running behind it.
    local pid
    for pid in $(jobs -p); do
        phase_kill_tree "$pid"
    done
    echo
    echo "Wall time per phase:"
    for i in "${!phase_names[@]}"; do
        printf '  %-58s %4d min %02d s\n' "${phase_names[$i]}" $((phase_times[i] / 60)) $((phase_times[i] % 60))
    done
    local total=$((SECONDS - phase_script_start))
    printf '  %-58s %4d min %02d s\n' "total" $((total / 60)) $((total % 60))
    rm -rf "$phase_dir"
    return "$status"
}
trap phase_report EXIT
