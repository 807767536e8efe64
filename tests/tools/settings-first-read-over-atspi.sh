#!/usr/bin/env bash
# What the Station page and the Settings window say while the settings file and its folder hang: the program
# started over saved settings with two presets (G90) whose file and folder take HELD_MS (10000 unless given)
# for each open, read, stat and listing (slow-disk.sh's preload, its VELMO_HELD_PATH), every sync and rename
# as long. Prints how long the window took to show, the Station page's preset lines 1.5 s after it showed,
# then what the Settings window (opened from the File menu by keys) shows 1.5 s after it opened, then both
# once the settings read has ended. Screenshots DIR/settings-reading.png and DIR/settings-read.png. With TOLD=1 a listener
# (atspi_focus.py told) runs from before the start and every line it heard saying no presets is printed. A
# test tool, not part of the suite (VELMO_PROGRAM picks another build):
#
#   bash scripts/build.sh velmo-varovoz && [TOLD=1] tests/tools/settings-first-read-over-atspi.sh DIR [HELD_MS]
# shellcheck disable=SC2154 # dir comes from slow-disk-session.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
held=${2:-10000}
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "${1:?a folder for the session}" "$held"
ini="$XDG_CONFIG_HOME/Velmo Varovoz/user-defaults.ini"
mkdir -p "$(dirname "$ini")"
python3 - "$ini" <<'PY'
import json, sys
presets = {"G90": [{"hertz": 7074000, "id": "0A6B1C52-5E0F-4B8E-9A43-2F3C7D1E0001", "name": "Forty FT8"},
                   {"hertz": 14074000, "id": "0A6B1C52-5E0F-4B8E-9A43-2F3C7D1E0002", "name": "Twenty FT8"}]}
text = json.dumps(presets, separators=(",", ":")).replace('"', '\\"')
open(sys.argv[1], "w").write(f'[General]\nvelmoFrequencyPresets.v1="{text}"\n')
PY
folder=$(dirname "$ini")
export VELMO_HELD_PATH="$ini:$folder" VELMO_HELD_MS=$held

station_lines() {
    /usr/bin/python3 "$here/atspi_shown.py" "Velmo Varovoz" 2>&1 |
        grep -iE "preset|Saved frequencies|Reading" | sed 's/^/    /'
}
settings_lines() {
    /usr/bin/python3 "$here/atspi_shown.py" "Settings" 2>&1 | sed 's/^/    /' | head -40
}
if [ -n "${TOLD:-}" ]; then start_listener told; else start_listener watch; fi
started=$(date +%s.%N)
"$dir/slow-program.sh" >>"$dir/app.log" 2>&1 &
echo $! >"$dir/app.pid"
window_up() { window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' 2>/dev/null | head -1) && [ -n "$window" ]; }
wait_for 120 "the program's window" window_up
echo "the window showed $(seconds_since "$started") s after the start; held calls by then: $(grep -c '^held' "$dir/app.log" || true)"
shown=$(date +%s.%N)
xdotool windowsize "$window" 1600 1000
xdotool windowfocus --sync "$window"
sleep 1.5
echo "the Station page $(seconds_since "$shown") s after the window showed:"
station_lines
# shellcheck source=/dev/null
. "$here/file-menu.sh"
open_file_menu
xdotool key s
opened() { xdotool search --onlyvisible --name '^Settings$' >/dev/null 2>&1; }
wait_for 60 "the Settings window" opened
sleep 1.5
echo "the Settings window 1.5 s after it opened ($(seconds_since "$shown") s after the start):"
settings_lines
python3 "$here/x_shot.py" "$dir/settings-reading.png"
read_ended() { ! settings_lines | grep -q "Reading"; }
wait_for 600 "the settings read's end" read_ended
sleep 1
echo "the read ended by $(seconds_since "$shown") s after the window showed; the Settings window then:"
settings_lines
python3 "$here/x_shot.py" "$dir/settings-read.png"
xdotool key Escape
sleep 1
xdotool windowfocus "$window"
sleep 1
echo "the Station page then:"
station_lines
echo "held calls: $(grep -c '^held' "$dir/app.log" || true)"
if [ -n "${TOLD:-}" ]; then
    echo "heard before the read ended, lines on presets or reading:"
    grep -iE "preset|Reading" "$log" | sed 's/^/    /' | head -30 || true
fi
