#!/usr/bin/env bash
# A press while the panel its first press opened still asks, on the Station and the Logbook, as a screen reader
# on the bus hears it; then the preset archive written onto a slow disk while a preset is saved. Every fsync,
# fdatasync and rename takes SLOW_MS (3000 unless given; slow-disk.sh), a listener (atspi_focus.py told) runs
# from before the program starts, and a logbook of three contacts is there.
#   1. Each of Export presets…, Import presets…, Export ADI…, Export Unicode ADX…, Save JSON backup…,
#      Preview ADI import…, Preview Unicode ADX import… and Preview JSON backup…: Space opens its panel, then
#      the same button pressed through the accessibility action (a panel keeps the keys to itself): the panels
#      of that title open after it, and what the button was told; Escape closes the panel. Then FT8 / FT4's
#      Open audio file… and CAT Studio's Open saved report… the same way: their one panel brought forward.
#   2. BEFORE saved; Export presets… into DIR/archive.json, and Save preset AFTER pressed 0.5 s after the
#      panel answered: when each outcome was told after its press (the archive on the chosen files' queue,
#      the preset on the settings queue, so neither waits for the other), and what the archive holds.
# A test tool, not part of the suite; VELMO_PROGRAM runs another build (slow-disk.sh), PARTS=2 runs the second
# part alone:
#
#   [DISPLAY_NUMBER=N] tests/tools/second-press-during-panel-over-atspi.sh DIR [SLOW_MS] [SHOT]
#
# SHOT saves a screenshot of the Station while the archive's write waits.
# shellcheck disable=SC2154 # dir, slow, log, logbook and window come from slow-disk-session.sh, failed from
# panel-presses.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
shot=${3:-}
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "${1:?a folder}" "${2:-3000}"
write_small_logbook "K1ABC" "DL/AB1CD" "W1AW"
archive="$dir/archive.json"
rm -f "$archive"
start_listening_then_program
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
# shellcheck disable=SC2034 # read by refocus (keys-to-focus.sh)
refocus_settle=0.3 refocus_tries=60 refocus_step=0.1
# shellcheck source=/dev/null
. "$here/panel-presses.sh"

xdotool mousemove 1500 990 click 1
sleep 0.5
parts=${PARTS:-12}
if [[ $parts == *1* ]]; then
    echo "1. a second press while the panel asks:"
    tab_to "Export presets"
    second_press "Export presets…" "Export presets"
    tab_to "Import presets"
    second_press "Import presets…" "Import presets"
    tab_to "tree 'Pages'"
    press End Up
    sleep 1
    for each in "Export ADI…|Export ADI" "Export Unicode ADX…|Export ADX" "Save JSON backup…|Save JSON backup" \
        "Preview ADI import…|Choose a local ADI logbook file to preview." \
        "Preview Unicode ADX import…|Choose a local ADX logbook file to preview." \
        "Preview JSON backup…|Choose a Velmo Varovoz JSON logbook backup to preview."; do
        tab_to "'${each%%|*}"
        second_press "${each%%|*}" "${each#*|}"
    done
    # Panels whose answer is read at once: the panel already asking is brought forward.
    tab_to "tree 'Pages'"
    press Home Down Down
    sleep 1
    tab_to "Open audio file"
    second_press_brings_panel "Open audio file…" "Choose WAV file"
    tab_to "tree 'Pages'"
    press End Up Up Up
    sleep 1
    tab_to "Open saved report"
    second_press_brings_panel "Open saved report…" "Open saved report"
    tab_to "tree 'Pages'"
    press Home
    sleep 1
fi

echo "2. the archive onto the slow disk, and a preset saved meanwhile:"
tab_to "text 'Preset name'"
mark "BEFORE"
xdotool type --delay 20 "BEFORE"
xdotool key Return
for _ in $(seq 600); do
    [ -n "$(told_at BEFORE "Saved for G90")" ] && break
    sleep 0.1
done
xdotool type --delay 20 "AFTER"
tab_to "Export presets"
mark "EXPORT"
xdotool key space
wait_panel "Export presets"
sleep 0.5
xdotool key ctrl+a
xdotool type --delay 20 "$archive"
xdotool key Return
exported=$(now)
refocus "Export"
sleep 0.5
press shift+Tab
last_focus | grep -q "Save preset" || tab_to "Save preset" shift+Tab
mark "SAVE"
saved=$(now)
xdotool key space
sleep 1.5
[ -z "$shot" ] || /usr/bin/python3 "$here/x_shot.py" "$shot"
for _ in $(seq 900); do
    [ -n "$(told_at EXPORT "Saved preset backup")" ] && [ -n "$(told_at SAVE "Saved for G90")" ] && break
    sleep 0.1
done
sleep 1
archive_at=$(told_at EXPORT "Saved preset backup")
preset_at=$(told_at SAVE "Saved for G90")
awk -v e="$exported" -v s="$saved" -v a="$archive_at" -v p="$preset_at" 'BEGIN {
    printf "    archive: answered at %.1f s, told saved %.1f s later\n", e, a - e
    printf "    preset: pressed at %.1f s, told saved %.1f s later\n", s, p - s }'
echo "    archive holds: [$(python3 -c 'import json, sys; print(",".join(p["name"] for p in json.load(open(sys.argv[1]))["presets"]))' "$archive" 2>/dev/null || echo none)]"
echo "slowed: every fsync, fdatasync and rename ${slow} ms; load: $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$failed" -eq 0 ] || { echo "$(basename "$0"): a second press opened another panel or was told nothing" >&2; exit 1; }
