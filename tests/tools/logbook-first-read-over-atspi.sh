#!/usr/bin/env bash
# What the Logbook page says while its first read waits on a disk that hangs: the program started over a
# logbook of two contacts whose file and folder take HELD_MS (10000 unless given) for each open, read, stat
# and listing (the preload of slow-disk.sh, its VELMO_HELD_PATH), every sync and rename as long; the Logbook
# page chosen by keys as soon as the window shows (its first appearance starts the read). Prints what the page
# shows 1.5 s after the window showed (the status line, the counts, the list line, Reload and the export
# buttons with their descriptions, a greyed one marked), then, once the read has ended, how long it took and
# what the page shows then. The page reading is screenshot to DIR/logbook-reading.png, the page read to
# DIR/logbook-read.png. With TOLD=1 a listener (atspi_focus.py told) runs from before the start, as a screen
# reader does, and every "No contacts recorded yet." or "Contacts · 0" it heard before the read ended is
# printed. A test tool, not part of the suite (VELMO_PROGRAM picks another build):
#
#   bash scripts/build.sh velmo-varovoz && [TOLD=1] tests/tools/logbook-first-read-over-atspi.sh DIR [HELD_MS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
held=${2:-10000}
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "${1:?a folder for the session}" "$held"
write_small_logbook K1ABC W1AW
export VELMO_HELD_PATH="$logbook:$(dirname "$logbook")" VELMO_HELD_MS=$held

# The Logbook page's lines as the bus shows them now.
logbook_lines() {
    /usr/bin/python3 "$here/atspi_shown.py" "Velmo Varovoz" 2>&1 |
        grep -E "'Contacts|'Matching contacts|Reading the logbook|No contacts|stored on this Mac only|Loaded|'Export|'Reload contacts|'Reading…'" |
        sed 's/^/    /'
}
[ -z "${TOLD:-}" ] || start_listener told
"$dir/slow-program.sh" >>"$dir/app.log" 2>&1 &
echo $! >"$dir/app.pid"
window_up() { window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' 2>/dev/null | head -1) && [ -n "$window" ]; }
wait_for 120 "the program's window" window_up
shown=$(date +%s.%N)
xdotool windowsize "$window" 1600 1000
xdotool windowfocus --sync "$window"
# The sidebar has the focus: End is Help, the row above it the Logbook.
xdotool key End Up
sleep "$(awk -v s="$shown" -v n="$(date +%s.%N)" 'BEGIN { w = s + 1.5 - n; print (w > 0 ? w : 0) }')"
echo "the Logbook $(seconds_since "$shown") s after the window showed:"
logbook_lines
# The contact list card scrolled into view for the picture, by the wheel: the focus stays where it is.
xdotool mousemove 900 700 click --repeat 6 5
sleep 0.5
python3 "$here/x_shot.py" "$dir/logbook-reading.png"
echo "held calls so far: $(grep -c '^held' "$dir/app.log" || true)"
read_ended() { logbook_lines | grep -q "'Loaded "; }
wait_for 600 "the first read's end" read_ended
echo "the read ended by $(seconds_since "$shown") s after the window showed; the Logbook then:"
logbook_lines
echo "held calls: $(grep -c '^held' "$dir/app.log" || true) ($(grep '^held' "$dir/app.log" | awk '{print $2}' | sort | uniq -c | tr '\n' ' '))"
python3 "$here/x_shot.py" "$dir/logbook-read.png"
if [ -n "${TOLD:-}" ]; then
    echo "heard by the listener before the read ended: $(grep -cE "No contacts recorded yet|'Contacts · 0" "$log" || true)" \
        "line(s) saying no contacts; \"Reading the logbook…\" $(grep -c 'Reading the logbook…' "$log" || true) time(s)"
    grep -E "No contacts recorded yet|'Contacts · 0" "$log" | sed 's/^/    /' || true
fi
