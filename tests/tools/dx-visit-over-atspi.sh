#!/usr/bin/env bash
# The events a visit to the DX Cluster page sends over the accessibility bus, heard by a client listening
# as a screen reader does (every state, property, child and text change), with COUNT spots pasted and
# parsed: for each round, a click on Help and then on DX Cluster, and the events in the 3 s after the
# second click, of which "showing" state changes and name changes. A test tool, not part of the suite:
#
#   tests/tools/atspi-session.sh start DIR [DISPLAY_NUMBER]
#   tests/tools/dx-visit-over-atspi.sh DIR COUNT [ROUNDS] [PROGRAM]
#   tests/tools/atspi-session.sh stop DIR
set -euo pipefail
dir=${1:?session folder given to atspi-session.sh}
count=${2:?number of spots}
rounds=${3:-3}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=${4:-$root/build/velmo-varovoz}
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-restart.sh"
stop_program
start_program "$program"
# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
# shellcheck disable=SC2154 # watcher and log come from atspi-keys.sh
trap 'kill $watcher 2>/dev/null || true' EXIT

click() {
    local at
    at=$(/usr/bin/python3 "$here/atspi_focus.py" where "$1")
    xdotool mousemove "${at% *}" "${at#* }" click 1
}

# The spots, typed into the transcript and parsed.
now=$(date -u +%H%M)
transcript="$dir/transcript.txt"
: >"$transcript"
letters=ABCDEFGHIJKLMNOPQRSTUVWXYZ
for i in $(seq 0 $((count - 1))); do
    printf 'DX de Q2XYZ: %d.0 Q%dAB%s FT8 -12 dB %sZ\n' $((14000 + i)) $((i % 10)) "${letters:$((i / 10 % 26)):1}" \
        "$now" >>"$transcript"
done
click "DX Cluster"
sleep 2
# Pasted whole through the field's editable text (a typed line feed is lost on the way).
/usr/bin/python3 - "$here" "$transcript" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import atspi_focus
text = open(sys.argv[2]).read()
for acc, _ in atspi_focus.walk(atspi_focus.application()):
    if acc.name == "DX cluster transcript to parse locally":
        acc.queryEditableText().setTextContents(text)
        break
else:
    sys.exit("no transcript field")
PY
tab_to "DX cluster transcript"
tab_to "Parse spots"
press space
sleep 3

echo "DX Cluster with $count spots, $rounds rounds, $(basename "$program") from $(dirname "$program")"
for round in $(seq "$rounds"); do
    click "Help"
    sleep 2
    # shellcheck disable=SC2154
    events=$(wc -l <"$log.events")
    click "DX Cluster"
    sleep 3
    tail -n +$((events + 1)) "$log.events" | awk -v round="$round" '
        / EVENT / { all++; if (/showing/) showing++; if (/accessible-name/) names++ }
        END { printf "round %d: %d events, %d showing, %d name changes\n", round, all, showing, names }'
done
