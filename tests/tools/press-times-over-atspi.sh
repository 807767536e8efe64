#!/usr/bin/env bash
# How soon each page's main buttons answer a press, as heard over the accessibility bus: a listener
# (atspi_focus.py watch, with READS=1 reading each object it is told about as a screen reader does; without,
# reading nothing) from before the program; each page opened by a click on its sidebar row, each button
# reached by Tab, then Space. Per press: the seconds from the key to the first event the program sent of an
# object that sent none in the 1.5 s before the key (so the FT8 / FT4 page's ticking clock lines do not
# count), to the first focus event or name or description change of such an object, and the events heard in
# the 2.5 s after the key. A panel the press opened is closed by Escape. Run it beside a load (stress-ng
# --cpu 6) for the figures under load; it prints the load. A test tool, not part of the suite; presses reach
# only this machine (no button that asks a network is pressed):
#
#   [READS=1] [ROUNDS=2] tests/tools/press-times-over-atspi.sh DIR      (starts and stops its own session)
set -euo pipefail
dir=${1:?a folder for the session}
rounds=${ROUNDS:-2}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
PROGRAM=none "$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
trap 'kill ${watcher:-} 2>/dev/null || true; "$here/atspi-session.sh" stop "$dir"' EXIT
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
log="$dir/watch.log"
: >"$log"
: >"$log.events"
/usr/bin/python3 "$here/atspi_focus.py" watch "$log" ${READS:+--reads} 2>"$dir/watch.err" &
watcher=$!
wait_for 20 "the listener's start" grep -q WATCHING "$log"
began=$(sed -n 's/.*WATCHING since //p' "$log")
# shellcheck source=/dev/null
. "$here/atspi-restart.sh"
start_program "$here/../../build/velmo-varovoz"
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
# shellcheck disable=SC2154 # window is atspi-restart.sh's
xdotool windowsize "$window" 1600 1000
sleep 3

now() { awk -v at="$(date +%s.%N)" -v began="$began" 'BEGIN { printf "%.3f", at - began }'; }
panel_up() { xdotool search --onlyvisible --name "$1" 2>/dev/null | grep -qv "^$window\$"; }
row_of() { /usr/bin/python3 "$here/atspi_focus.py" where "$1"; }
open_page() {
    local at
    at=$(row_of "$1")
    xdotool mousemove "${at% *}" "${at#* }" click 1
    sleep 1.5
}
# PAGE BUTTON: the press timed.
timed_press() {
    local pressed
    pause=0.15 tab_to "push button '$2'"
    sleep 1.5
    pressed=$(now)
    xdotool key space
    sleep 2.5
    awk -v p="$pressed" '
        $1 >= p - 1.5 && $1 < p && / EVENT / { quiet[$NF] = 1 }
        $1 >= p && / EVENT / && !($NF in quiet) { all++; if (!first) first = $1 - p
            if (!told && (/accessible-name|accessible-description/)) told = $1 - p }
        $1 >= p && / FOCUS / { if (!first) first = $1 - p; if (!told) told = $1 - p }
        END { printf "%8.3f %8.3f %6d\n", (first ? first : -1), (told ? told : -1), all }' "$log.events"
    # A panel opened by the press: closed, the focus given back to the main window.
    if xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qv "^$window\$"; then
        xdotool key Escape
        sleep 1
        xdotool windowfocus "$window"
        sleep 0.5
    fi
}

presses=(
    "Station|Save preset" "Station|Export presets…"
    "DX Cluster|Parse spots" "DX Cluster|Clear"
    "FT8 / FT4|Open audio file…" "FT8 / FT4|Refresh audio inputs" "FT8 / FT4|Choose WAV file…"
    "Radio Screen|Start live view"
    "CAT Connection|Refresh" "CAT Connection|Use Hamlib suggestion 88"
    "Network Check|Check SSH"
    "CAT Studio|Decode frame" "CAT Studio|Preview set-frequency frame" "CAT Studio|Analyze report trace"
    "Logbook|Save contact" "Logbook|Reload contacts" "Logbook|Export ADI…"
    "Telemetry|Open CAT Connection"
)
echo "listener ${READS:+reads every object}${READS:-reads nothing}; load $(uptime | sed 's/.*load average: //')"
printf '%-5s %-16s %-28s %8s %8s %6s\n' round page button 'key→1st' 'key→told' events
for round in $(seq "$rounds"); do
    for each in "${presses[@]}"; do
        page=${each%%|*}
        button=${each#*|}
        open_page "$page"
        if ! read -r first told all < <(timed_press "$page" "$button" 2>/dev/null); then
            printf '%-5s %-16s %-28s   not reached by Tab (greyed)\n' "$round" "$page" "$button"
            continue
        fi
        printf '%-5s %-16s %-28s %8s %8s %6s\n' "$round" "$page" "$button" "$first" "$told" "$all"
    done
done
echo "load at the end $(uptime | sed 's/.*load average: //')"
