#!/usr/bin/env bash
# The FIRST visit of each page after a fresh start, as a screen reader hears it: a listener (atspi_focus.py
# watch) started before the program, over a logbook of COUNT contacts as operators keep them
# (write-noted-logbook.py; NOTES=line:600 or lines:300 gives the notes that shape). From the Station page (shown at start; its sidebar row clicked, so no other page
# is visited), each sidebar page is reached by one Down, in sidebar order, so each visit is that page's
# first; then, with ROUNDS above 1, the walk is done again (Home, Down...) for the later visits. Per visit:
# the seconds from the key to the focus event of the new sidebar row, to the last event of the visit (the
# events heard until the next key, 3 s on), and the events heard (all, before the focus event, "showing"
# changes, name changes). Help is the last page, its first visit the yardstick. With READS=1 the listener
# reads each object it is told about, as a screen reader does; without, it reads nothing. A test tool, not
# part of the suite:
#
#   tests/tools/atspi-session.sh start DIR [DISPLAY_NUMBER]
#   [READS=1] tests/tools/first-visits-over-atspi.sh DIR [COUNT] [ROUNDS]     (restarts the session's program)
#   tests/tools/atspi-session.sh stop DIR
set -euo pipefail
dir=${1:?session folder given to atspi-session.sh}
count=${2:-250}
rounds=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
root=$(cd "$here/../.." && pwd)
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-restart.sh"
stop_program
rm -f "$logbook"
python3 "$here/write-noted-logbook.py" "$logbook" "$count" ${NOTES:+"$NOTES"}

# The listener first, then the program: a screen reader there from before the start.
log="$dir/first.log"
: >"$log"
: >"$log.events"
/usr/bin/python3 "$here/atspi_focus.py" watch "$log" ${READS:+--reads} 2>"$dir/watch.err" &
watcher=$!
trap 'kill $watcher 2>/dev/null || true' EXIT
wait_for 20 "the listener's start" grep -q WATCHING "$log"
start_program "$root/build/velmo-varovoz"
start=$(sed -n 's/.*WATCHING since //p' "$log")
sleep 3

pages=("Station" "DX Cluster" "FT8 / FT4" "CW Station" "Voice Keyer" "Radio Screen" "CAT Connection"
    "Network Check" "Telemetry" "CAT Studio" "Firmware Library" "Logbook" "Help")
# The sidebar row of the page shown at start: clicked, it takes the focus without a switch.
at=$(/usr/bin/python3 "$here/atspi_focus.py" where "Station")
xdotool mousemove "${at% *}" "${at#* }" click 1
sleep 2

# Presses KEY, waits for the focus event of the sidebar row NAME, lets the visit settle for 3 s and prints:
# key to focus, key to the last event, events in all, before the focus event, showing changes, name changes.
visit() {
    local key=$1 name=$2 lines events pressed
    lines=$(wc -l <"$log")
    events=$(wc -l <"$log.events")
    pressed=$(python3 -c "import time; print(f'{time.time() - $start:.3f}')")
    xdotool key "$key"
    row_heard() { tail -n +$((lines + 1)) "$log" | grep -q "FOCUS table cell '$name'"; }
    wait_for 30 "the focus event of the sidebar row '$name' after $key" row_heard
    sleep 3
    # Counted from the key on: events of the page left, heard while the time was taken, are not this visit's.
    tail -n +$((events + 1)) "$log.events" | awk -v p="$pressed" -v name="FOCUS table cell '$name'" '
        $1 < p { next }
        index($0, name) && !focused { focused = 1; at = $1 }
        / EVENT / { all++; last = $1; if (!focused) before++; if (/showing/) showing++; if (/accessible-name/) named++ }
        END { printf "%6.3f %6.3f %5d %5d %5d %5d\n", (focused ? at - p : -1), (last ? last - p : 0),
              all, before, showing, named }'
}

echo "Logbook of $count contacts (write-noted-logbook.py ${NOTES:-two}); listener from before the program; load $(uptime | sed 's/.*load average: //')"
printf '%-7s %-18s %8s %8s %6s %6s %6s %6s\n' round page key→focus key→last events before showing names
for round in $(seq "$rounds"); do
    if [ "$round" -gt 1 ]; then
        read -r f l a b s n < <(visit Home "Station")
        printf '%-7s %-18s %8s %8s %6s %6s %6s %6s\n' "$round" "Station" "$f" "$l" "$a" "$b" "$s" "$n"
    fi
    for i in "${!pages[@]}"; do
        [ "$i" -eq 0 ] && continue
        read -r f l a b s n < <(visit Down "${pages[$i]}")
        label=$([ "$round" -eq 1 ] && echo first || echo "$round")
        printf '%-7s %-18s %8s %8s %6s %6s %6s %6s\n' "$label" "${pages[$i]}" "$f" "$l" "$a" "$b" "$s" "$n"
    done
done

# The Settings window, opened twice from the File menu (Alt+F, then S once the menu has the focus): the key S
# to the first focus event in the window (past the menu item and the sidebar the closing menu hands it to).
# The menu must be open, with the focus on its item, when S is pressed (file-menu.sh).
# shellcheck source=/dev/null
. "$here/file-menu.sh"
for n in first 2; do
    open_file_menu
    events=$(wc -l <"$log.events")
    lines=$(wc -l <"$log")
    pressed=$(python3 -c "import time; print(f'{time.time() - $start:.3f}')")
    xdotool key s
    in_settings() { tail -n +$((lines + 1)) "$log" | grep ' FOCUS ' | grep -vq "menu item\|tree 'Pages'"; }
    wait_for 15 "a focus event in the Settings window after S" in_settings
    sleep 3
    tail -n +$((events + 1)) "$log.events" | awk -v p="$pressed" -v n="$n" '
        / FOCUS / && !/menu item|tree .Pages./ && !focused { focused = 1; at = $1; what = $0; sub(/^ *[0-9.]+ FOCUS /, "", what) }
        / EVENT / { all++; last = $1; if (!focused) before++ }
        END { printf "%-7s %-18s %8.3f %8.3f %6d %6d   (focus on %s)\n", n, "Settings window", (focused ? at - p : -1),
              (last ? last - p : 0), all, before, substr(what, 1, 60) }'
    xdotool key Escape
    sleep 1
    xdotool windowfocus "$window"
    sleep 1
done
