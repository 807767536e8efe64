#!/usr/bin/env bash
# A process started while another program rewrites the settings file in place with a long pause (the file
# holding the CAT read lock): its CAT Connection page is shown and screenshot, the cable confirmed and
# Identify radio pressed by keys against the simulated radio; prints what the radio received and the lock in
# the file afterwards. A test tool, not part of the suite. As root, since the radio's pty is bound over
# /dev/ttyUSB0 in a mount namespace of its own:
#
#   bash scripts/build.sh civ_radio_simulator velmo_settings_writer velmo-varovoz &&
#       tests/tools/probe-started-during-rewrite.sh DIR [PAUSE_MS] [START_AFTER_S]
set -euo pipefail
dir=${1:?a folder for the session}
pause=${2:-25000}
after=${3:-0.3}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
root=$(cd "$here/../.." && pwd)
if [ -z "${VELMO_IN_NAMESPACE:-}" ]; then
    mkdir -p "$dir"
    [ -e /dev/ttyUSB0 ] || { touch /dev/ttyUSB0 && made=1; }
    status=0
    VELMO_IN_NAMESPACE=1 unshare -m --propagation private "$0" "$@" || status=$?
    [ -z "${made:-}" ] || rm -f /dev/ttyUSB0
    exit $status
fi
writer="$root/build/tests/common/velmo_settings_writer"
ini="$dir/cfg/Velmo Varovoz/user-defaults.ini"

"$root/build/tests/cat/civ_radio_simulator" >"$dir/radio.log" 2>&1 &
radio=$!
wait_for 30 "the simulated radio's port" grep -q '^port ' "$dir/radio.log"
mount --bind "$(sed -n 's/^port //p' "$dir/radio.log")" /dev/ttyUSB0

mkdir -p "$dir/cfg/Velmo Varovoz"
"$writer" "$ini" set digitalOwnCall K1OLD
"$writer" "$ini" connection G90 port /dev/ttyUSB0
"$writer" "$ini" lock G90 /dev/ttyUSB0
cp "$ini" "$dir/before.ini"

"$writer" "$ini" rewrite-in-place "$pause" >"$dir/rewrite.log" 2>&1 &
rewriter=$!
wait_for 30 "the settings writer's pause" grep -q paused "$dir/rewrite.log"
start=$(date +%s.%N)
since() { echo "$(date +%s.%N) - $start" | bc; }
sleep "$after"
echo "program started $(since) s into the pause; the file then: $(wc -c <"$ini") bytes"
"$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
trap 'kill $watcher $radio 2>/dev/null || true; "$here/atspi-session.sh" stop "$dir"' EXIT
echo "window shown $(since) s into the pause"
window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' | head -1)
xdotool windowfocus --sync "$window"
sleep 1
settle=4

tab_to "tree 'Pages'"
tab_to "'CAT Connection'" Down
sleep 1.5
python3 "$here/x_shot.py" "$dir/cat-connection-during-rewrite.png"
echo "CAT Connection page shown $(since) s into the pause (screenshot)"
# Tab stops only: a control that is off is passed over, so each is looked for once round the page.
reach() {
    for _ in $(seq 40); do
        press Tab
        tail -1 "$log" | grep -q -- "$1" && return 0
    done
    echo "not reachable by Tab: $1"
    return 1
}
tab_to "combo box 'Choose a port'"
mark PORT
press Down
sleep 1
report PORT
echo "port chosen $(since) s into the pause; the file then: $(wc -c <"$ini") bytes"
if reach "check box 'Opening my CAT port"; then
    press space
fi
if reach "push button 'Identify radio'"; then
    act IDENTIFY space
fi
python3 "$here/x_shot.py" "$dir/identify-during-rewrite.png"
tried_at=$(since)
echo "Identify radio tried $tried_at s into the pause; the file then: $(wc -c <"$ini") bytes"
# The precondition of what follows: the program started and Identify radio tried within the pause.
within_pause "$tried_at" "$pause" "started and tried" "Identify radio" "a probe"
wait "$rewriter"
echo "the other program wrote its bytes back $(since) s into the pause"
sleep 3
python3 "$here/x_shot.py" "$dir/cat-connection-after-rewrite.png"
cp "$ini" "$dir/after.ini"
echo "the radio received:"
sed -n 's/^query/    query/p' "$dir/radio.log"
echo "the lock in the file afterwards:"
grep -E 'catReadLockedAfterUnexpectedTX|catReadIncident' "$dir/after.ini" || echo "    (none)"
# A run whose keys missed the pause shows nothing of a probe during a rewrite: it fails.
# shellcheck disable=SC2154 # within comes from atspi-keys.sh
[ "$within" = yes ]
