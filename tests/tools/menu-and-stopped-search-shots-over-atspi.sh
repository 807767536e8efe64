#!/usr/bin/env bash
# Two screens as an operator meets them, with a listener on the bus from before the start:
#   1. the Station page's "Preset name" holding a name, its context menu opened by the Menu key
#      (saved as SHOTS/station-preset-name-context-menu-by-keys.png);
#   2. FT8 / FT4 with a real recording chosen, "Search and decode local WAV" pressed by Space, the page left
#      at once by a click on the sidebar and visited again 1.5 s later: what the search card says then
#      (saved as SHOTS/ft8-ft4-search-stopped-on-leaving-then-returned.png).
# Prints the menu's entries and what was told of the search after its press. A test tool, not part of the
# suite; it starts and stops its own session:
#
#   tests/tools/menu-and-stopped-search-shots-over-atspi.sh DIR [SHOTS]
set -euo pipefail
dir=${1:?a folder for the session}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
shots=${2:-$dir}
mkdir -p "$dir" "$shots"
log="$dir/told.log"
ATSPI_TOLD="$log" "$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
trap '"$here/atspi-session.sh" stop "$dir"' EXIT
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' | head -1)
to_page() { # NAME of its sidebar row
    tab_to "tree 'Pages'"
    press Home
    tab_to "'$1'" Down
    sleep 1.5
}
sleep 2
xdotool mousemove 1500 990 click 1
sleep 0.5

echo "1. Station: Preset name's context menu by the Menu key"
# The Station page is the one shown at the start.
tab_to "text 'Preset name'"
xdotool type --delay 30 "Evening 20 m"
press Home shift+End
press Menu
sleep 1
python3 "$here/x_shot.py" "$shots/station-preset-name-context-menu-by-keys.png"
/usr/bin/python3 "$here/atspi_focus.py" tree | grep -E "menu item" | sed 's/^/    /' || true
press Escape

echo "2. FT8 / FT4: a search, the page left at once, then visited again"
to_page "FT8 / FT4"
tab_to "'Choose WAV file…'"
press space
sleep 1.5
xdotool key ctrl+a
xdotool type --delay 10 "$root/tests/data/ft8-real/191111_110115.wav"
xdotool key Return
sleep 0.5
xdotool windowfocus "$window"
scanned() { /usr/bin/python3 "$here/atspi_focus.py" tree 2>/dev/null | grep -q 'Save FT8 result report'; }
wait_for 120 "the whole-file scan's result" scanned
tab_to "'Search the selected local WAV segment for FT8 messages'"
# Away by a click on the sidebar as soon as the search starts, then back the same way.
away=$(/usr/bin/python3 "$here/atspi_focus.py" where "DX Cluster")
back=$(/usr/bin/python3 "$here/atspi_focus.py" where "FT8 / FT4")
mark "SEARCH"
xdotool key space mousemove "${away% *}" "${away#* }" click 1
sleep 1.5
xdotool mousemove "${back% *}" "${back#* }" click 1
sleep 2
tab_to "'Search the selected local WAV segment for FT8 messages'"
# On to the search's sentence below it, so it is in view.
press Tab
python3 "$here/x_shot.py" "$shots/ft8-ft4-search-stopped-on-leaving-then-returned.png"
echo "    told since the search press:"
sed -n '/^## SEARCH/,$p' "$log" | grep -iE "search|stopped|check" | sed 's/^/      /' || true
/usr/bin/python3 "$here/atspi_focus.py" tree | grep -iE "stopped|Searching" | sed 's/^/    /' || true
