#!/usr/bin/env bash
# What the program tells again unchanged, as a screen reader on the bus hears it: a listener from before the
# start (atspi_focus.py told), then a whole session by keys: every page visited twice from the sidebar with
# each of its controls reached by Tab, the FT8 / FT4 page left to tick, Save preset, Save contact and Save
# changes (the callsign emptied) refused three times each, Check SSH twice, the Settings window opened twice.
# Prints, per page, the name and description changes heard, those that repeat the object's text and the
# values a combo box passed through. A test
# tool, not part of the suite:
#
#   [CONTACTS=40] [NOTED=1] tests/tools/told-once-over-atspi.sh DIR      (starts and stops its own session in DIR)
#
# The Logbook holds CONTACTS contacts from the start (written by bench/logbook_switch_bench; with NOTED=1 by
# write-noted-logbook.py: both reports, and two-line notes on most).
set -euo pipefail
dir=${1:?a folder for the session}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
log="$dir/told.log"
root=$(cd "$here/../.." && pwd)
logbook="$dir/data/Velmo Varovoz/logbook-v1.json"
mkdir -p "$(dirname "$logbook")"
if [ -n "${NOTED:-}" ]; then
    python3 "$here/write-noted-logbook.py" "$logbook" "${CONTACTS:-40}"
else
    "$root/build/bench/logbook_switch_bench" --write-logbook "$logbook" "${CONTACTS:-40}" >/dev/null
fi
echo "## PAGE Station" >"$log" # from the start
ATSPI_TOLD="$log" "$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
trap '"$here/atspi-session.sh" stop "$dir"' EXIT
# shellcheck source=/dev/null
. "$dir/env.sh"
window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' | head -1)

pause=${pause:-0.3}
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
# shellcheck source=/dev/null
. "$here/file-menu.sh"
# Tab from the sidebar through the page until the focus is back on the sidebar.
tab_round() {
    for _ in $(seq 400); do
        pause=0.15 press Tab
        last_focus | grep -q "tree 'Pages'" && return 0
    done
    echo "Tab never came back to the sidebar" >&2
    exit 1
}

pages=("Station" "DX Cluster" "FT8 / FT4" "CW Station" "Voice Keyer" "Radio Screen" "CAT Connection"
    "Network Check" "Telemetry" "CAT Studio" "Firmware Library" "Logbook" "Help")

sleep 3
xdotool mousemove 1500 990 click 1
sleep 0.5
tab_to "tree 'Pages'"
for round in 1 2; do
    press Home
    for i in "${!pages[@]}"; do
        [ "$i" -eq 0 ] || { mark "PAGE ${pages[$i]}"; press Down; }
        [ "${pages[$i]}" = "FT8 / FT4" ] && sleep 6
        sleep 1
        tab_round
    done
done

mark "PAGE Station"
press Home
sleep 1
tab_to "Save preset"
mark "PRESS Save preset"
for _ in 1 2 3; do press space; sleep 1.5; done
mark "PAGE Station"
tab_to "tree 'Pages'"

mark "PAGE Network Check"
for _ in 1 2 3 4 5 6 7; do press Down; done
sleep 1
tab_to "Radio IPv4 address"
xdotool type --delay 40 "127.0.0.1"
tab_to "Check SSH"
mark "PRESS Check SSH"
for _ in 1 2; do press space; sleep 4; done
mark "PAGE Network Check"
tab_to "tree 'Pages'"

mark "PAGE Logbook"
press End
press Up
sleep 1
tab_to "Save contact"
/usr/bin/python3 "$here/atspi_focus.py" pageof "Save contact" >"$dir/logbook-page"
mark "PRESS Save contact"
for _ in 1 2 3; do press space; sleep 1.5; done
mark "PAGE Logbook"
# Save changes with the callsign emptied, in the form Edit opens on the first contact.
tab_to "Edit contact"
press space
sleep 1.5
tab_to "Worked callsign"
press ctrl+a
press BackSpace
tab_to "Save changes"
mark "PRESS Save changes"
for _ in 1 2 3; do press space; sleep 1.5; done
mark "PAGE Logbook"
tab_to "Cancel edit"
press space
sleep 1
# Back over the page's top: forward, the sidebar lies past every contact of the page.
tab_to "tree 'Pages'" shift+Tab

for _ in 1 2; do
    mark "PAGE Settings window"
    open_file_menu
    press s
    sleep 2
    for _ in $(seq 12); do pause=0.15 press Tab; done
    press Escape
    sleep 1
    xdotool windowfocus "$window"
    sleep 1
done
mark "END"
sleep 1

# Per step: the name and description changes heard, those that repeat the object's text, and the values a
# combo box passed through (a new value, told as its name and a selection change, replaced within 0.1 s,
# before any key could choose another).
# Those of the Logbook page (built at start and kept) count as the Logbook's, whichever step; a press's steps
# count the events on the button pressed, one per press by design, whose repeats are the same sentence told
# again.
logbook_page=$(cat "$dir/logbook-page")
echo "step: name/description changes heard, of which repeat the object's text, values passed through"
awk -v lb="page=$logbook_page" '
    function stepof(line) { return (step !~ /^PRESS/ && line ~ (" " lb "$")) ? "PAGE Logbook (kept page)" : step }
    /^## (PAGE|PRESS) /{step=substr($0, 4); next} /^## END/{step=""}
    step!="" && ($2=="NAME" || $2=="DESC") {
        s = stepof($0)
        heard[s]++; if ($0 ~ / unchanged( |$)/) same[s]++
        if (!(s in seen)) { seen[s]=1; order[++n]=s }
    }
    step!="" && $2=="VALUE" {
        s = stepof($0); path = $3
        if ((path in at) && $1 - at[path] < 0.1) passed[atstep[path]]++
        at[path] = $1; atstep[path] = s }
    END { for (i=1; i<=n; i++) printf "%-34s %5d %5d %5d\n", order[i], heard[order[i]], same[order[i]],
                                       passed[order[i]] }' "$log"
echo "repeats:"
awk -v lb="page=$logbook_page" '/^## (PAGE|PRESS) /{step=substr($0, 4); next}
    / unchanged( |$)/{ s = (step !~ /^PRESS/ && $0 ~ (" " lb "$")) ? "PAGE Logbook (kept page)" : step; print "  " s ": " $0 }' "$log" |
    sort -s -t: -k1,1 | head -300
echo "values passed through:"
awk '/^## (PAGE|PRESS) /{step=substr($0, 4); next}
    $2=="NAME" && / combo( |$)/ { for (i=3; i<=NF; i++) if ($(i+1)=="combo") named[$i]=$0 }
    $2=="VALUE" { path = $3
        if ((path in at) && $1 - at[path] < 0.1) print "  " atstep[path] ": " last[path]
        at[path] = $1; atstep[path] = step; last[path] = named[path] }' "$log" | head -100
