# The start the slow-disk bus tools share, sourced as `. slow-disk-session.sh DIR [SLOW_MS]` with `here`
# set: their own session in DIR (`dir`) on a free display (the environment's DISPLAY_NUMBER when set), the
# program stopped for the tool to restart over its own files, every sync and rename slowed to SLOW_MS (`slow`,
# 3000 unless given; slow-disk.sh), and the session stopped on exit. `root` is the repository.
# shellcheck disable=SC2034 # slow and root are slow-disk.sh's and the tool's
dir=${1:?a folder for the session}
slow=${2:-3000}
root=$(cd "$here/../.." && pwd)
mkdir -p "$dir"
"$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-restart.sh"
# shellcheck source=/dev/null
. "$here/slow-disk.sh"
trap 'kill ${listener:-} 2>/dev/null || true; "$here/atspi-session.sh" stop "$dir"' EXIT
stop_program

# A logbook of the given calls, oldest first, each an FT8 contact with both reports and a note.
write_small_logbook() {
    python3 - "$logbook" "$@" <<'PY'
import json, sys, uuid
calls = sys.argv[2:]
contacts = [{"callsign": c, "frequencyHz": 14_074_000 + i, "id": str(uuid.uuid4()).upper(), "mode": "FT8",
             "notes": f"note {i}", "radioModel": "G90", "receivedReport": "-10", "sentReport": "-12",
             "startedAt": f"2024-05-0{i + 1}T12:00:00Z"} for i, c in enumerate(calls)]
json.dump({"schemaVersion": 1, "contacts": contacts}, open(sys.argv[1], "w"), indent=2)
PY
}

# A listener (atspi_focus.py KIND: told reads every object as a screen reader does, watch reads nothing) into
# $dir/KIND.log, kept in $log, its PID in $listener; returns once it listens.
start_listener() {
    log="$dir/$1.log"
    : >"$log"
    /usr/bin/python3 "$here/atspi_focus.py" "$1" "$log" 2>"$dir/listener.err" &
    listener=$!
    listening() {
        alive "$listener" || fail "the listener ended: $(tail -2 "$dir/listener.err")"
        grep -q WATCHING "$log" 2>/dev/null
    }
    wait_for 20 "the listener's start" listening
}
seconds_since() { awk -v a="$(date +%s.%N)" -v b="$1" 'BEGIN { printf "%.1f", a - b }'; }

# The listener as a screen reader hears into $log from before the program, which then starts over the slowed
# disk; `began` is when the listener began, and $dir/presses is emptied for `pressed`.
start_listening_then_program() {
    start_listener told
    began=$(sed -n 's/.*WATCHING since //p' "$log")
    : >"$dir/presses"
    start_program "$dir/slow-program.sh"
}

# The seconds since the listener began. No interpreter started per press: on a loaded machine that alone
# takes seconds.
now() { awk -v at="$(date +%s.%N)" -v began="$began" 'BEGIN { printf "%.3f", at - began }'; }
# A timed press: marked in the listener's log (keys-to-focus.sh's `mark`) and kept in $dir/presses.
pressed() {
    local at
    at=$(now)
    mark "PRESS $1 at $at"
    echo "$at $1" >>"$dir/presses"
}
