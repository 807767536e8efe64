#!/usr/bin/env bash
# The time from the key that switches the sidebar to the Logbook (Down from "Firmware Library") to the focus
# event of its row, as heard over the accessibility bus, a few times over. Run it after a script that filled
# the Logbook (moves-over-atspi.sh imports 250 contacts), on the same session. A test tool, not part of the
# suite:
#
#   tests/tools/switch-time-over-atspi.sh DIR [ROUNDS]
set -euo pipefail
dir=${1:?session folder given to atspi-session.sh}
rounds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
trap 'kill $watcher 2>/dev/null || true' EXIT
start=$(sed -n 's/.*WATCHING since //p' "$log")

for round in $(seq "$rounds"); do
    at=$(/usr/bin/python3 "$here/atspi_focus.py" where "Firmware Library")
    xdotool mousemove ${at% *} ${at#* } click 1
    sleep 3
    lines=$(wc -l <"$log")
    pressed=$(date +%s.%N)
    xdotool key Down
    until tail -n +$((lines + 1)) "$log" | grep -q "FOCUS table cell 'Logbook'"; do sleep 0.05; done
    heard=$(tail -n +$((lines + 1)) "$log" | grep -m1 "FOCUS table cell 'Logbook'" | awk '{print $1}')
    python3 -c "print(f'switch $round: {($start + $heard - $pressed):.2f} s from the key to the focus event')"
    sleep 2
done
