#!/usr/bin/env bash
# The DX Cluster's spot rows walked by Tab while new spots arrive, as a screen reader hears it: a listener from
# before the program (atspi_focus.py told), COUNT spots pasted into the transcript field (EditableText, as
# dx-visit-over-atspi.sh does) and parsed; the focus put on the first spot's button by keys; then, STEPS times,
# more spots pasted and parsed through the accessibility action of "Parse spots" (the focus left where it is),
# where the focus is 1 s later, and a Tab. Prints each focus arrival with the control's top edge (screen order)
# and whether the focus stayed on the chosen button over each arrival. Starts and stops its own session:
#
#   [DISPLAY_NUMBER=N] tests/tools/dx-tab-while-spots-arrive-over-atspi.sh DIR [COUNT] [STEPS]
set -euo pipefail
dir=${1:?a folder for the session}
count=${2:-40}
steps=${3:-6}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
log="$dir/told.log"
ATSPI_TOLD="$log" "$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
trap '"$here/atspi-session.sh" stop "$dir"' EXIT
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
sleep 2
at=$(/usr/bin/python3 "$here/atspi_focus.py" where "DX Cluster")
xdotool mousemove "${at% *}" "${at#* }" click 1
sleep 2

# With NEWER=1 the pasted spots are 10 minutes old and those arriving are of now, so they are listed above
# the focused row (newest first) rather than after it.
now=$(date -u +%H%M)
then=$now
[ -z "${NEWER:-}" ] || then=$(date -u -d '10 minutes ago' +%H%M)
letters=ABCDEFGHIJKLMNOPQRSTUVWXYZ
spots() { # FIRST LAST [TIME]: spot lines numbered FIRST..LAST
    for i in $(seq "$1" "$2"); do
        printf 'DX de Q2XYZ: %d.0 Q%dAB%s FT8 -12 dB %sZ\n' $((14000 + i)) $((i % 10)) "${letters:$((i / 10 % 26)):1}" "${3:-$now}"
    done
}
# Sets the transcript to FILE through EditableText; with "press", presses Parse spots by its action.
paste_spots() {
    /usr/bin/python3 - "$here" "$1" "${2:-}" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import atspi_focus
text = open(sys.argv[2]).read()
field = button = None
for acc, _ in atspi_focus.walk(atspi_focus.application()):
    if acc.name == "DX cluster transcript to parse locally" and field is None:
        field = acc
    if acc.name == "Parse spots" and acc.getRoleName() == "push button" and button is None:
        button = acc
field.queryEditableText().setTextContents(text)
if sys.argv[3] == "press":
    action = button.queryAction()
    action.doAction(0)
PY
}
spots 0 $((count - 1)) "$then" >"$dir/transcript.txt"
paste_spots "$dir/transcript.txt"
tab_to "DX cluster transcript"
tab_to "Parse spots"
press space
sleep 2
tab_to "push button 'Find DX spot"
# Top edge of the focused control, for screen order.
top() { /usr/bin/python3 "$here/atspi_focus.py" focused | head -1; }
echo "focused after the paste: $(last_focus)"
next=$count
for step in $(seq "$steps"); do
    before=$(last_focus | sed 's/^ *[0-9.]* //')
    spots "$next" $((next + 4)) >"$dir/more.txt"
    cat "$dir/transcript.txt" "$dir/more.txt" >"$dir/all.txt"
    mv "$dir/all.txt" "$dir/transcript.txt"
    next=$((next + 5))
    lines=$(wc -l <"$log")
    mark "SPOTS ARRIVE $step"
    paste_spots "$dir/transcript.txt" press
    sleep 1.5
    moved=$(tail -n +$((lines + 1)) "$log" | grep -c ' FOCUS ' || true)
    now_on=$(/usr/bin/python3 "$here/atspi_focus.py" focused | sed -n 1p)
    echo "step $step: 5 spots arrive ($((next)) listed): focus events meanwhile $moved; focused: $now_on"
    echo "          was: $before"
    mark "TAB $step"
    press Tab
    sleep 0.5
    echo "          Tab → $(last_focus | sed 's/^ *[0-9.]* //')"
    /usr/bin/python3 "$here/atspi_focus.py" inview "$(last_focus | sed -n "s/.*FOCUS push button '\([^']*\)'.*/\1/p")" 2>/dev/null | sed -n 1p | sed 's/^/          /' || true
done
python3 "$here/x_shot.py" "$dir/dx-after-tabs.png"
echo "spot rows listed at the end: $(/usr/bin/python3 "$here/atspi_focus.py" tree | grep -c "push button 'Find DX spot" || true)"
echo "name/description changes heard unchanged since the paste: $(sed -n '/^## SPOTS ARRIVE 1/,$p' "$log" | grep -c ' unchanged' || true)"
