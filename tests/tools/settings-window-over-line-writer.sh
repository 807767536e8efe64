#!/usr/bin/env bash
# The Settings window while another program rewrites the settings file in place, a line at a time, as
# `{ while read line; do echo "$line"; sleep S; done < new.ini; } > user-defaults.ini` does: the file held
# sharing off, the loop writes it with sharing on (padded with 40 keys, so it runs a while). The window is
# opened by keys during the loop (two runs: the program started before the loop, and started in its middle)
# and what it shows is printed during the loop and every second after it, until it shows sharing on with its
# controls (40 s at most): the sharing switch, the sentence over it, and the Refresh, Share and "Import from"
# controls. Screenshots go to DIR. A test tool, not part of the suite:
#
#   bash scripts/build.sh velmo_settings_writer velmo-varovoz &&
#       tests/tools/settings-window-over-line-writer.sh DIR [SECONDS_PER_LINE]
set -euo pipefail
dir=${1:?a folder for the session}
apart=${2:-0.5}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
root=$(cd "$here/../.." && pwd)
writer="$root/build/tests/common/velmo_settings_writer"
mkdir -p "$dir"
top=$(cd "$dir" && pwd)
ini="$top/cfg/Velmo Varovoz/user-defaults.ini"
mkdir -p "$(dirname "$ini")"

# The loop's bytes: the operator's settings with sharing on.
"$writer" "$ini" set digitalOwnCall K1OLD
for n in $(seq -w 40); do "$writer" "$ini" set "pad$n" "value $n"; done
"$writer" "$ini" set orlune.settingsSharing.enabled true
cp "$ini" "$top/sharing-on.ini"
"$writer" "$ini" set orlune.settingsSharing.enabled false
cp "$ini" "$top/sharing-off.ini"

current=
trap 'kill ${loop:-} ${watcher:-} 2>/dev/null || true; [ -z "$current" ] || "$here/atspi-session.sh" stop "$current"' EXIT
# shellcheck source=/dev/null
. "$here/program-over-shared-settings.sh"
# shellcheck source=/dev/null
. "$here/file-menu.sh"
open_settings() {
    # The File menu at times closes as it opens on a loaded machine: it is asked again.
    local try
    for try in 1 2 3; do
        if (open_file_menu); then break; fi
        [ "$try" -lt 3 ] || fail "the File menu did not stay open"
    done
    xdotool key s
    settings_shown() { /usr/bin/python3 "$here/atspi_shown.py" Settings >/dev/null 2>&1; }
    wait_for 20 "the Settings window" settings_shown
}
line_loop() {
    { while IFS= read -r line; do echo "$line"; sleep "$apart"; done <"$top/sharing-on.ini"; } >"$ini"
}
# The sharing switch, the sentence and the sharing controls as the window shows them now, on one line.
settings_state() {
    /usr/bin/python3 "$here/atspi_shown.py" Settings 2>&1 |
        grep -E "check box|Another program|Reading the settings|cannot be read|Refresh available apps|Reading…|Share this app|Import from" |
        sed 's/^/      /'
}
lines_written() { echo "$(wc -l <"$ini" 2>/dev/null || echo 0) of $(wc -l <"$top/sharing-on.ini") lines"; }
right() { settings_state | grep -q "check box 'Allow sharing.*checked" && settings_state | grep -q "Refresh available apps"; }
follow() { # name
    local began=$1 at
    echo "  during the loop ($(lines_written) written):"
    settings_state
    python3 "$here/x_shot.py" "$top/$2-during.png"
    wait "$loop"
    at=$(date +%s.%N)
    for _ in $(seq 40); do
        if right && ! settings_state | grep -q "Another program"; then
            echo "  right $(awk -v a="$(date +%s.%N)" -v b="$at" 'BEGIN { printf "%.1f", a - b }') s after the last write:"
            settings_state
            python3 "$here/x_shot.py" "$top/$2-after.png"
            return
        fi
        sleep 1
    done
    echo "  STILL NOT RIGHT 40 s after the last write:"
    settings_state
    python3 "$here/x_shot.py" "$top/$2-after.png"
}

echo "== 1. the program started before the loop; the Settings window opened during it, $apart s per line"
cp "$top/sharing-off.ini" "$ini"
rm -f "$ini.write-lock"
touch -d '-1 hour' "$ini"
start_program before
line_loop &
loop=$!
sleep 2
open_settings
follow "$(date +%s.%N)" started-before
stop_program

echo "== 2. the program started in the middle of the loop; the Settings window opened at once"
cp "$top/sharing-off.ini" "$ini"
touch -d '-1 hour' "$ini"
line_loop &
loop=$!
sleep 3
start_program middle
open_settings
follow "$(date +%s.%N)" started-middle
stop_program
