#!/usr/bin/env bash
# A DX cluster flood as heard over the accessibility bus: a loopback node sends spot lines as fast as the
# program takes them; the focus is put on a spot's "Find DX spot … in Logbook" button by keys and left there
# for SECONDS (60 unless given). Prints every focus arrival meanwhile (each should be a spot's button: the
# focused spot keeps its row while listed, and the nearest spot takes the focus when it is pushed out) and
# where the focus is at the end. A test tool, not part of the suite; it starts and stops its own session:
#
#   bash scripts/build.sh velmo-varovoz dx_cluster_test_node && tests/tools/dx-flood-over-atspi.sh DIR [SECONDS]
set -euo pipefail
dir=${1:?a folder for the session}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
root=$(cd "$here/../.." && pwd)
mkdir -p "$dir"
"$root/build/tests/dxcluster/dx_cluster_test_node" "$root/tests/dxcluster/transcripts/spot_flood.txt" \
    >"$dir/node.port" 2>"$dir/node.log" &
node=$!
wait_for 30 "the test node's port" test -s "$dir/node.port"
"$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
trap 'kill $watcher $node 2>/dev/null || true; "$here/atspi-session.sh" stop "$dir"' EXIT

at=$(/usr/bin/python3 "$here/atspi_focus.py" where "DX Cluster")
xdotool mousemove ${at% *} ${at#* } click 1
sleep 2
tab_to "'Cluster host'"
xdotool type 127.0.0.1
tab_to "'TCP port'"
xdotool type "$(cat "$dir/node.port")"
tab_to "'Your callsign'"
xdotool type Q9TEST
tab_to "push button 'Connect'"
press space
sleep 3
tab_to "push button 'Find DX spot"
settle=$seconds act "DX_FLOOD_${seconds}S_ON_A_SPOT" ctrl
python3 "$here/x_shot.py" "$dir/dx-flood-focus.png"
since=$(sed -n "/^## DX_FLOOD/,\$p" "$log")
echo "focus arrivals during the flood: $(grep -c ' FOCUS ' <<<"$since" || true)," \
    "on a spot's button: $(grep -c " FOCUS push button 'Find DX spot" <<<"$since" || true)"
echo "focused at the end:"
/usr/bin/python3 "$here/atspi_focus.py" focused | sed 's/^/    /'
