#!/usr/bin/env bash
# The CAT Connection page by keys alone, as heard over the accessibility bus, against the simulated radio:
# picks the port (one move, its new value told once), confirms the cable, runs Identify radio and Read radio
# status, and prints the focus arrivals each probe caused (one to "Stop current read" while it runs, with its
# box in view, one back to the pressed button). VELMO_SIMULATOR_SILENT_ID=1 makes the radio silent to the
# identity query, so each probe runs its whole response wait and the focus goes to Stop and back.
# A test tool, not part of the suite. As root, since the radio's pty is bound over /dev/ttyUSB0 in a mount
# namespace of its own (the port list shows /dev/ttyUSB* and /dev/ttyACM* only):
#
#   bash scripts/build.sh civ_radio_simulator velmo-varovoz && tests/tools/cat-keys-over-atspi.sh DIR
set -euo pipefail
dir=${1:?a folder for the session}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
root=$(cd "$here/../.." && pwd)
if [ -z "${VELMO_IN_NAMESPACE:-}" ]; then
    mkdir -p "$dir"
    [ -e /dev/ttyUSB0 ] || { touch /dev/ttyUSB0 && made=1; }
    status=0
    VELMO_IN_NAMESPACE=1 unshare -m --propagation private "$0" "$dir" || status=$?
    [ -z "${made:-}" ] || rm -f /dev/ttyUSB0
    exit $status
fi

"$root/build/tests/cat/civ_radio_simulator" >"$dir/radio.log" 2>&1 &
radio=$!
wait_for 30 "the simulated radio's port" grep -q '^port ' "$dir/radio.log"
mount --bind "$(sed -n 's/^port //p' "$dir/radio.log")" /dev/ttyUSB0
"$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
# shellcheck source=/dev/null
. "$dir/env.sh"

# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
trap 'kill $watcher $radio 2>/dev/null || true; "$here/atspi-session.sh" stop "$dir"' EXIT
settle=6

xdotool mousemove 1500 950 click 1
sleep 0.5
tab_to "tree 'Pages'"
tab_to "'CAT Connection'" Down
sleep 1.5
tab_to "combo box 'Choose a port'"
# One move of the port picker: its new value told once.
act PORT_PICKER_DOWN Down
tab_to "check box 'Opening my CAT port"
press space
tab_to "push button 'Identify radio'"
act IDENTIFY space
tab_to "push button 'Read radio status'"
act STATUS space
echo "the radio received:"
sed -n 's/^query/    query/p' "$dir/radio.log"
