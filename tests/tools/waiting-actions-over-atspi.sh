#!/usr/bin/env bash
# What the Logbook's controls say while their own work waits on a slow disk, by keys, as a screen reader on
# the bus hears it: every fsync, fdatasync and rename made to take SLOW_MS (3000 unless given; slow-disk.sh),
# a listener (atspi_focus.py told) from before the program starts, over five contacts.
#   1. Remove K1ABC confirmed; while it waits, shift+Tab from its Remove (its Edit is off, so the focus
#      passes it), then Remove DL/AB1CD confirmed behind it; both written.
#   2. After both: Tab to Reload contacts and Edit W1AW (open and cancel): the page answers.
#   3. Export ADI…: the panel answered, then Space on the button twice while the write waits.
# Prints the outcome sentences heard with the objects that told them, what DL/AB1CD's Remove said while it
# waited, and the export button's names and descriptions. A test tool, not part of the suite:
#
#   [DISPLAY_NUMBER=N] tests/tools/waiting-actions-over-atspi.sh DIR [SLOW_MS]   (its own session in DIR)
#
# SHOT_EDIT=FILE and SHOT_EXPORT=FILE save screenshots: the rows while K1ABC's removal waits, the export
# button while its write waits.
# shellcheck disable=SC2154 # dir, slow, log, logbook and window come from slow-disk-session.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "$@"

write_small_logbook "K1ABC" "DL/AB1CD" "W1AW" "G4XYZ" "JA1AAA"

start_listening_then_program
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
# shellcheck disable=SC2034 # read by refocus (keys-to-focus.sh)
refocus_settle=0.2 refocus_tries=30 refocus_step=0.1
wait_removed() { # CALLSIGN: until the file no longer holds it (renamed in before the outcome is delivered)
    for _ in $(seq 600); do
        grep -q "\"$1\"" "$logbook" || return 0
        sleep 0.1
    done
    echo "$(basename "$0"): $1 was still in the logbook file 60 s after its removal was confirmed" >&2
    exit 1
}

xdotool mousemove 1500 990 click 1
sleep 0.5
tab_to "tree 'Pages'"
press End Up
sleep 1
tab_to "Remove contact K1ABC"
mark "STEP 1 Remove K1ABC"
pause=0.5 press space
xdotool key space
refocus "Remove contact K1ABC"
[ -z "${SHOT_EDIT:-}" ] || python3 "$here/x_shot.py" "$SHOT_EDIT"
mark "STEP 1 shift+Tab from K1ABC's Remove while it waits"
pause=0.6 press shift+Tab
echo "shift+Tab from K1ABC's waiting Remove lands on: $(last_focus)"
last_focus | grep -q "Remove contact DL/AB1CD" || tab_to "Remove contact DL/AB1CD" shift+Tab
mark "STEP 1 Remove DL/AB1CD"
pause=0.5 press space
xdotool key space
refocus "Remove contact DL/AB1CD"
mark "STEP 1 waiting, no key pressed"
# Each removal's write takes three slowed steps (the new file's sync, the rename, the folder's sync).
sleep $((slow * 8 / 1000 + 6))
wait_removed DL/AB1CD
mark "STEP 2 after both"
tab_to "Reload contacts" shift+Tab
tab_to "Edit contact W1AW"
pause=0.8 press space
tab_to "Cancel edit"
pause=0.8 press space
mark "STEP 3 export"
tab_to "Export ADI"
xdotool key space
sleep 2
xdotool key ctrl+a
xdotool type --delay 20 "$dir/export.adi"
xdotool key Return
refocus "Export ADI"
sleep 1
[ -z "${SHOT_EXPORT:-}" ] || python3 "$here/x_shot.py" "$SHOT_EXPORT"
mark "STEP 3 second press"
pause=0.8 press space
mark "STEP 3 third press"
pause=0.8 press space
for _ in $(seq 600); do
    [ -e "$dir/export.adi" ] && break
    sleep 0.1
done
sleep 3
mark "END"

echo "slowed: every fsync, fdatasync and rename ${slow} ms; load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "outcome sentences heard (time, event, object), in order:"
grep -E "NAME|DESC|^##" "$log" | grep -E "^##|Removed contact|not found|Removing|Export|under way|Saving|Exported|Loaded|Editing|cancelled" |
    sed 's/^/    /'
echo "focus arrivals:"
grep -E " FOCUS |^##" "$log" | sed 's/^/    /'
echo "file after: $(python3 -c 'import json,sys; print(", ".join(c["callsign"] for c in json.load(open(sys.argv[1]))["contacts"]))' "$logbook")"
echo "export: $(wc -c <"$dir/export.adi" 2>/dev/null || echo none) bytes"
