#!/usr/bin/env bash
# The Logbook by keys over a logbook an earlier build could have kept (build/bench/logbook_hostile_file: notes
# of one letter under 20,000 and 2,000,000 combining accents), as heard over the accessibility bus: Edit on the
# 20,000-accent contact and Cancel, Remove the 2,000,000-accent one and confirm, Edit another and save a changed
# report. Prints the seconds from each key to its focus event, then the contacts left and the saved report.
# A test tool, not part of the suite; the session's program is restarted over the written file:
#
#   tests/tools/atspi-session.sh start DIR
#   tests/tools/hostile-logbook-over-atspi.sh DIR
#   tests/tools/atspi-session.sh stop DIR
set -euo pipefail
dir=${1:?session folder given to atspi-session.sh}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-restart.sh"
stop_program
"$root/build/bench/logbook_hostile_file" "$logbook"
start_program "$root/build/velmo-varovoz"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"

# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
trap 'kill $watcher 2>/dev/null || true' EXIT
start=$(sed -n 's/.*WATCHING since //p' "$log")
timed() { # NAME PATTERN KEY...
    local name=$1 pattern=$2; shift 2
    local lines pressed heard
    lines=$(wc -l <"$log")
    pressed=$(date +%s.%N)
    xdotool key "$@"
    # No window manager: a closed dialog leaves the X focus on the root window until it is given back.
    [ -z "${refocus:-}" ] || { sleep 0.05; xdotool windowfocus "$window"; }
    for _ in $(seq 250); do
        tail -n +$((lines + 1)) "$log" | grep -q -- "$pattern" && break
        sleep 0.02
    done
    heard=$(tail -n +$((lines + 1)) "$log" | grep -m1 -- "$pattern" | awk '{print $1}')
    [ -n "$heard" ] || { echo "$(basename "$0"): $name: no focus event matching \"$pattern\" within 5 s" >&2; exit 1; }
    python3 -c 'import sys; print(f"{sys.argv[1]}: {float(sys.argv[2]) + float(sys.argv[3]) - float(sys.argv[4]):.3f} s")' "$name" "$start" "$heard" "$pressed"
    sleep 1.5
}
logbook_by_keys
tab_to "Edit contact DL2XYZ"
timed "Edit DL2XYZ (20,000 accents), key to the form's focus event" "FOCUS spin button 'QSO time" space
tab_to "push button 'Cancel edit'"
timed "Cancel edit, key to the Edit button's focus event" "FOCUS push button 'Edit contact DL2XYZ" space
tab_to "Remove contact JA1AAA"
timed "Remove JA1AAA (2,000,000 accents), key to the dialog's focus event" "FOCUS push button 'Remove contact'" space
refocus=1 timed "Remove contact confirmed, key to the list's focus event (0.05 s and a window focus included)" "FOCUS filler 'Matching contacts" space
tab_to "Edit contact K1ABC"
timed "Edit K1ABC, key to the form's focus event" "FOCUS spin button 'QSO time" space
tab_to "Report sent"
xdotool key ctrl+a; xdotool type --delay 30 "+03"
tab_to "push button 'Save changes'"
timed "Save changes, key to the Edit button's focus event" "FOCUS push button 'Edit contact K1ABC" space
echo "contacts left: $(grep -c '"callsign"' "$logbook")"
echo "K1ABC's sent report saved: $(grep -c '"sentReport" : "+03"' "$logbook" || true)"
