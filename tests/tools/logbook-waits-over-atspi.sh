#!/usr/bin/env bash
# How long the window leaves the accessibility bus unanswered while the Logbook waits on a slow disk: the
# program over a 10,000-contact logbook with two-line notes, every fsync, fdatasync and rename made to take
# SLOW_MS (3000 unless given) by a preload (slow-disk.sh; SLOW_BY=strace injects the delays by strace
# instead), a ping on the bus every 50 ms. Prints the longest unanswered time
# during the first appearance, Reload contacts, Export ADI…, Export Unicode ADX… and Save JSON backup… (each
# from its key to some seconds after its slowed write). A test tool, not part of the suite:
#
#   tests/tools/atspi-session.sh start DIR
#   [VELMO_PROGRAM=another/build/velmo-varovoz] tests/tools/logbook-waits-over-atspi.sh DIR [SLOW_MS]
#   tests/tools/atspi-session.sh stop DIR
set -euo pipefail
dir=${1:?session folder given to atspi-session.sh}
slow=${2:-3000}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck disable=SC2034 # root is for slow-disk.sh
root=$(cd "$here/../.." && pwd)
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-restart.sh"
# A program of an earlier run of this tool runs under strace, whose PID is the one kept: its child goes first.
stop_slow_program() {
    local child
    if [ -f "$dir/app.pid" ]; then
        for child in $(pgrep -P "$(cat "$dir/app.pid")" || true); do kill "$child"; done
    fi
    stop_program
}
stop_slow_program
rm -f "$dir/export.adi" "$dir/export.adx" "$dir/backup.json"

# Schema 1 carries no checksum: a plain writer will do.
python3 - "$logbook" <<'EOF'
import json, sys, uuid
from datetime import datetime, timedelta, timezone
start = datetime(2020, 1, 1, tzinfo=timezone.utc)
contacts = []
for i in range(10_000):
    contacts.append({
        "callsign": f"K{i % 10}W{i:05d}", "frequencyHz": 7_074_000 + i, "id": str(uuid.uuid4()).upper(),
        "mode": "FT8", "notes": f"Contact {i}, worked on the club's end-fed.\nSecond line: QSL via bureau.",
        "radioModel": "G90", "receivedReport": "-10", "sentReport": "-12",
        "startedAt": (start + timedelta(minutes=i)).strftime("%Y-%m-%dT%H:%M:%SZ")})
json.dump({"schemaVersion": 1, "contacts": contacts}, open(sys.argv[1], "w"), indent=2)
EOF
echo "logbook: $(wc -c <"$logbook") bytes"

# The pinger: one line per answer, "seconds-since-epoch latency".
pings="$dir/pings.txt"
: >"$pings"
/usr/bin/python3 - "$pings" <<'EOF' &
import sys, time
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
Atspi.set_timeout(20000, 20000)  # a busy program answers late, not never
import pyatspi
out = open(sys.argv[1], "a", buffering=1)
def app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a is not None and "velmo" in (a.name or "").lower():
            return a
    return None
while True:
    a = app()
    if a is None:
        time.sleep(0.05)
        continue
    while True:
        asked = time.time()
        try:
            _ = a.name, a.getChildAtIndex(0).name
        except Exception:
            break
        out.write(f"{asked:.3f} {time.time() - asked:.3f}\n")
        time.sleep(0.05)
EOF
pinger=$!
trap 'kill $pinger ${watcher:-} 2>/dev/null || true; stop_slow_program' EXIT

# The longest time in [FROM, TO] during which the program did not answer: an answer's own wait, or the
# gap between two answers less the 50 ms pause.
longest() {
    python3 - "$pings" "$1" "$2" <<'EOF'
import sys
lines = [tuple(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
lo, hi = float(sys.argv[2]), float(sys.argv[3])
worst, last = 0.0, None
for asked, wait in lines:
    if asked + wait < lo or asked > hi:
        continue
    worst = max(worst, wait)
    if last is not None:
        worst = max(worst, asked - last - 0.05)
    last = asked + wait
print(f"{worst:.2f} s" if last is not None else "no answer at all")
EOF
}

# shellcheck source=/dev/null
. "$here/slow-disk.sh"
began=$(date +%s.%N)
start_program "$dir/slow-program.sh"
sleep 6
echo "first appearance: longest unanswered $(longest "$began" "$(date +%s.%N)")"

# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
# Presses space on the focused button as one action and waits SECONDS; the pinger's worst in that time.
timed_press() { # NAME SECONDS
    local from
    from=$(date +%s.%N)
    xdotool key space
    sleep "$2"
    echo "$1: longest unanswered $(longest "$from" "$(date +%s.%N)")"
}
# Presses space on the focused button, answers the save panel with FILE and waits for the slowed write.
timed_export() { # NAME FILE
    local from
    from=$(date +%s.%N)
    xdotool key space
    sleep 3
    xdotool key ctrl+a
    xdotool type --delay 20 "$2"
    xdotool key Return
    answered=$(date +%s.%N)
    sleep 1
    xdotool windowfocus "$window"
    # The file appears at its rename, after the temporary's slowed sync and the slowed rename itself.
    for _ in $(seq $((slow * 4 / 100 + 30))); do
        [ -e "$2" ] && break
        sleep 0.1
    done
    appeared=$(python3 -c 'import sys; print(f"{float(sys.argv[1]) - float(sys.argv[2]):.1f}")' "$(date +%s.%N)" "$answered")
    sleep $((slow / 1000 + 2))
    echo "$1: longest unanswered $(longest "$from" "$(date +%s.%N)"); file: $(wc -c <"$2" 2>/dev/null || echo none) bytes, there ${appeared} s after the panel was answered"
}
logbook_by_keys
tab_to "Reload contacts" shift+Tab
timed_press "Reload contacts" 6
tab_to "Export ADI"
timed_export "Export ADI" "$dir/export.adi"
tab_to "Export Unicode ADX"
timed_export "Export Unicode ADX" "$dir/export.adx"
tab_to "Save JSON backup"
timed_export "Save JSON backup" "$dir/backup.json"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
