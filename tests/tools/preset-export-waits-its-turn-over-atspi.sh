#!/usr/bin/env bash
# Verification tool, not part of the suite: does Export presets… wait its turn behind the preset writes pressed
# before it? Every fsync, fdatasync and rename takes SLOW_MS (3000 unless given; slow-disk.sh). G90 SEED is saved
# first; then, within the next write, Save preset EX1 (Return), Remove preset G90 SEED and Export presets…
# pressed twice. Prints what the bus told after the presses, the archive's preset names and the stored ones,
# and keeps a screenshot taken while the export waits (SHOT, if given). Display DISPLAY_NUMBER (84).
#
#   tests/tools/preset-export-waits-its-turn-over-atspi.sh DIR [SLOW_MS] [SHOT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
shot=${3:-}
. "$here/slow-disk-session.sh" "${1:?a folder}" "${2:-3000}"
archive="$dir/presets-archive.json"
rm -f "$archive"
start_listening_then_program
. "$here/keys-to-focus.sh"
settings="$XDG_CONFIG_HOME/Velmo Varovoz/user-defaults.ini"
stored() { grep -o 'name\\":\\"[A-Z0-9 ]*' "$settings" 2>/dev/null | sed 's/name\\":\\"//' | paste -sd, -; }
xdotool mousemove 1500 990 click 1
sleep 0.5
tab_to "text 'Preset name'"
xdotool type --delay 20 "G90 SEED"
xdotool key Return
for _ in $(seq 600); do stored | grep -q "G90 SEED" && break; sleep 0.1; done
sleep $((slow / 1000 + 2))
echo "before: stored [$(stored)]"

mark "PRESSES"
began_presses=$(date +%s.%N)
xdotool type --delay 20 "EX1"
xdotool key Return
pause=0.15 tab_to "Remove preset .*G90 SEED"
xdotool key space
pause=0.15 tab_to "Export presets" shift+Tab
xdotool key space
sleep 0.3
xdotool key space
echo "presses took $(python3 -c 'import sys,time; print(f"{time.time() - float(sys.argv[1]):.1f}")' "$began_presses") s"
sleep 1.5
[ -n "$shot" ] && /usr/bin/python3 "$here/x_shot.py" "$shot"
# The save panel opens once the read behind the two writes is delivered.
for _ in $(seq 900); do xdotool search --onlyvisible --name '^Export presets$' >/dev/null 2>&1 && break; sleep 0.1; done
sleep 1
xdotool key ctrl+a
xdotool type --delay 20 "$archive"
xdotool key Return
for _ in $(seq 900); do [ -e "$archive" ] && break; sleep 0.1; done
sleep $((slow / 1000 + 3))
echo "told after the presses:"
sed -n '/^## PRESSES/,$p' "$log" | grep -E "(NAME|DESC) '(Saved|Could|The preset|Preset removed|Exporting)" | cut -c1-150 | sed 's/^/    /'
echo "archive: [$(python3 -c 'import json, sys; print(",".join(p["name"] for p in json.load(open(sys.argv[1]))["presets"]))' "$archive" 2>/dev/null || echo none)]"
echo "stored:  [$(stored)]"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
