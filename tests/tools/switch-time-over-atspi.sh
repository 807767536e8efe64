#!/usr/bin/env bash
# The time from the key that switches the sidebar from "Help" to the Logbook (Up), and back to Help (Down),
# to the focus event of the new row, as heard over the accessibility bus by a client listening as a screen
# reader does (every state, property, child and text change), for a Logbook of COUNT contacts; the events
# the switch sent (before the focus event, and in all up to 3 s after the key, of which "showing" state
# changes); and the longest the program kept a client on the bus waiting for an answer from just before each
# key to 3 s after. The session's program is restarted as PROGRAM (this build's by default, or an earlier build's
# to compare) over a logbook of COUNT contacts written for the run. Prints each round, the medians and the
# load. A test tool, not part of the suite:
#
#   tests/tools/atspi-session.sh start DIR
#   [MARKS="20000 2000000"] tests/tools/switch-time-over-atspi.sh DIR COUNT [ROUNDS] [PROGRAM]
#
# MARKS adds, for each number, a contact whose note is one letter under that many combining accents. With
# NOTED=1 the contacts are written by write-noted-logbook.py instead (both reports, two-line notes on most).
#   tests/tools/atspi-session.sh stop DIR
set -euo pipefail
dir=${1:?session folder given to atspi-session.sh}
count=${2:?number of contacts}
rounds=${3:-6}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=${4:-$root/build/velmo-varovoz}
# shellcheck source=/dev/null
. "$dir/env.sh"

# shellcheck source=/dev/null
. "$here/atspi-restart.sh"
stop_program
rm -f "$logbook"
if [ -n "${NOTED:-}" ]; then
    python3 "$here/write-noted-logbook.py" "$logbook" "$count"
else
    # shellcheck disable=SC2086
    "$root/build/bench/logbook_switch_bench" --write-logbook "$logbook" "$count" ${MARKS:-}
fi
start_program "$program"

# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
trap 'kill $watcher 2>/dev/null || true' EXIT
start=$(sed -n 's/.*WATCHING since //p' "$log")
at=$(/usr/bin/python3 "$here/atspi_focus.py" where "Help")
xdotool mousemove ${at% *} ${at#* } click 1
sleep 2

# Presses KEY and prints the seconds from the key to the focus event of the sidebar row NAME, the longest
# wait for an answer on the bus around it, then the events sent before the focus event, in all, and of
# those "showing" changes.
switch() {
    local key=$1 name=$2 lines events pressed heard prober counts
    /usr/bin/python3 "$here/atspi_focus.py" answers 4 >"$dir/answers.txt" &
    prober=$!
    sleep 1
    lines=$(wc -l <"$log")
    events=$(wc -l <"$log.events")
    pressed=$(date +%s.%N)
    xdotool key "$key"
    heard_row() { tail -n +$((lines + 1)) "$log" | grep -q "FOCUS table cell '$name'"; }
    wait_for 30 "the focus event of the sidebar row '$name' after $key" heard_row
    heard=$(tail -n +$((lines + 1)) "$log" | grep -m1 "FOCUS table cell '$name'" | awk '{print $1}')
    wait "$prober"
    counts=$(tail -n +$((events + 1)) "$log.events" | awk -v name="FOCUS table cell '$name'" '
        index($0, name) { focused = 1 }
        / EVENT / { all++; if (!focused) before++; if (/showing/) showing++ }
        END { printf "%d %d %d", before, all, showing }')
    python3 -c "print(f'{($start + $heard - $pressed):.3f}', end=' ')"
    echo "$(sed 's/.*: //; s/ s$//' "$dir/answers.txt") $counts"
}

echo "Logbook of $count contacts${NOTED:+ (two-line notes on most, both reports)}${MARKS:+ and notes of $MARKS accents}, $rounds rounds, $(basename "$program") from $(dirname "$program")"
echo "load before: $(uptime | sed 's/.*load average: //')"
: >"$dir/times.txt"
for round in $(seq "$rounds"); do
    read -r logbook_s logbook_wait logbook_before logbook_all logbook_showing < <(switch Up Logbook)
    sleep 1
    read -r help_s help_wait help_before help_all help_showing < <(switch Down Help)
    sleep 1
    echo "round $round: to the Logbook $logbook_s s (longest bus wait $logbook_wait;" \
        "events $logbook_before before the focus, $logbook_all in all, $logbook_showing showing)," \
        "to Help $help_s s (longest bus wait $help_wait; events $help_before before the focus," \
        "$help_all in all, $help_showing showing)"
    echo "$logbook_s $help_s $logbook_wait $help_wait $logbook_all $help_all" >>"$dir/times.txt"
done
python3 - "$dir/times.txt" <<'PY'
import statistics, sys
rows = [[float(v.rstrip("s")) for v in line.split()] for line in open(sys.argv[1]) if line.strip()]
names = ["to the Logbook", "to Help", "bus wait around the Logbook switch", "bus wait around the Help switch",
         "events of a switch to the Logbook", "events of a switch to Help"]
for i, name in enumerate(names):
    values = [row[i] for row in rows]
    unit = "" if name.startswith("events") else " s"
    print(f"median {name}: {statistics.median(values):.3f}{unit} (from {min(values):.3f} to {max(values):.3f})")
PY
echo "load after: $(uptime | sed 's/.*load average: //')"
