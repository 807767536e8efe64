#!/usr/bin/env bash
# Outcomes that arrive while their page is out of sight, as a screen reader on the bus hears them: every
# fsync, fdatasync and rename slowed to SLOW_MS (4000 unless given; slow-disk.sh), a listener (atspi_focus.py
# told) from before the program, over two contacts. For each press (Save preset on the Station page with a
# name and frequency typed; Save contact on the Logbook with a callsign and frequency typed), the press by
# Space, then the page left by a click on the Help row 0.3 s later (AWAY_AFTER), Help kept 4 s past three
# slowed calls (the write's sync, rename and folder sync), and the page shown again: how many times the outcome was told while away and after the return, and what the
# page's status says then. Screenshots DIR/outcome-PRESS.png after each return. A test tool, not part of the
# suite:
#
#   tests/tools/outcome-while-away-over-atspi.sh DIR [SLOW_MS]     (its own session in DIR)
# shellcheck disable=SC2154 # dir, slow, log and window come from slow-disk-session.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "${1:?a folder for the session}" "${2:-4000}"
write_small_logbook "K1ABC" "W1AW"
start_listening_then_program
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
xdotool windowsize "$window" 1600 1000
sleep 2
row() { /usr/bin/python3 "$here/atspi_focus.py" where "$1"; }
help_row=$(row "Help")
click() { xdotool mousemove "${1% *}" "${1#* }" click 1; }
told_between() { sed -n "/^## $1\$/,/^## $2\$/p" "$log" | grep -c -F -- "$3" || true; }
told_after() { sed -n "/^## $1\$/,\$p" "$log" | grep -c -F -- "$2" || true; }

# PAGE ROW-NAME, BUTTON, OUTCOME (the start of its sentence), the fields to type as NAME=TEXT pairs.
away_press() {
    local page=$1 button=$2 outcome=$3 pair page_row
    shift 3
    page_row=$(row "$page")
    click "$page_row"
    sleep 1.5
    for pair in "$@"; do
        tab_to "text '${pair%%=*}'"
        xdotool key ctrl+a
        xdotool type --delay 20 "${pair#*=}"
    done
    tab_to "push button '$button'"
    mark "PRESS $button"
    xdotool key space
    sleep "${AWAY_AFTER:-0.3}"
    mark "LEAVE $button"
    click "$help_row"
    sleep $((slow * 3 / 1000 + 4))
    mark "BACK $button"
    click "$page_row"
    sleep 2.5
    mark "DONE $button"
    echo "$button: told while away $(told_between "PRESS $button" "BACK $button" "$outcome")," \
        "after the return $(told_between "BACK $button" "DONE $button" "$outcome")"
    sed -n "/^## PRESS $button\$/,/^## DONE $button\$/p" "$log" | grep -v "Mac UTC\|slot\|boundary" | sed 's/^/    /'
    python3 "$here/x_shot.py" "$dir/outcome-${button// /-}.png"
}
away_press "Station" "Save preset" "Saved" "Preset name=Away test" "Frequency in MHz=7.074"
away_press "Logbook" "Save contact" "Saved" "Worked callsign=G4XYZ" "Frequency in MHz=14.074"
