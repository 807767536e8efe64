#!/usr/bin/env bash
# Each page's main button pressed three times quickly (Space, 120 ms apart) with the bridge on: a listener
# (atspi_focus.py told, from before the program) takes the name and description changes as the events carry
# them and reads no object it is told about. Per press: every sentence the page's status told in the 3 s after
# the first key, in order, so a progress sentence told before the outcome, or the outcome told twice, shows.
# A test tool, not part of the suite; presses reach only this machine. Starts and stops its own session:
#
#   tests/tools/press-thrice-over-atspi.sh DIR
set -euo pipefail
dir=${1:?a folder for the session}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
PROGRAM=none "$here/atspi-session.sh" start "$dir" >/dev/null
trap 'kill ${listener:-} 2>/dev/null || true; "$here/atspi-session.sh" stop "$dir" >/dev/null' EXIT
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
log="$dir/told.log"
: >"$log"
/usr/bin/python3 "$here/atspi_focus.py" told "$log" 2>"$dir/told.err" &
listener=$!
wait_for 20 "the listener's start" grep -q . "$log"
# shellcheck source=/dev/null
. "$here/atspi-restart.sh"
start_program "$here/../../build/velmo-varovoz"
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
# shellcheck disable=SC2154 # window is atspi-restart.sh's
xdotool windowsize "$window" 1600 1000
sleep 3
open_page() {
    local at
    at=$(/usr/bin/python3 "$here/atspi_focus.py" where "$1")
    xdotool mousemove "${at% *}" "${at#* }" click 1
    sleep 1.5
}
presses=("Station|Save preset" "DX Cluster|Parse spots" "CAT Studio|Decode frame" "CAT Studio|Analyze report trace" "Network Check|Check SSH"
    "CAT Connection|Refresh" "Logbook|Save contact" "Logbook|Reload contacts")
echo "listener takes what the events carry and reads nothing; load $(uptime | sed 's/.*load average: //')"
for each in "${presses[@]}"; do
    page=${each%%|*}
    button=${each#*|}
    open_page "$page"
    # In a subshell: tab_to ends its shell when the button is never reached.
    (pause=0.15 tab_to "push button '$button'" 2>/dev/null) || { echo "$page / $button: not reached by Tab"; continue; }
    sleep 1.5
    from=$(wc -l <"$log")
    xdotool key --delay 120 space space space
    sleep 3
    echo "== $page / $button"
    tail -n +$((from + 1)) "$log" | grep -v ' FOCUS ' | grep -v '^##' | sed 's/^/   /' || echo "   (nothing told)"
    if xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qv "^$window\$"; then
        xdotool key Escape
        sleep 1
        xdotool windowfocus "$window"
        sleep 0.5
    fi
done
