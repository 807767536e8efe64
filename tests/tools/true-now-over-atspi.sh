#!/usr/bin/env bash
# What the status lines and the descriptions say, with the accessibility bridge on and a client on the bus
# that reads nothing while the operator works (every text told stays unread, as with a screen reader busy
# elsewhere): each step is done by X clicks and keys alone, and only once it is over are the texts read over
# the bus (atspi_edit.py says), before the next. The steps:
#   1. 50 characters typed fast into "Preset name" (it takes 40): the field's description;
#   2. four presets saved by Return, about 0.2 s apart: the preset line and the heading;
#   3. Export presets… clicked, pressed again through the accessibility action while its panel asks, then the
#      panel closed by Escape: what says "still under way" while the panel asks, and 2 s after Escape;
#   4. on the Logbook, three contacts saved 0.1 s apart; Export ADI… into DIR/own.adi; a preview of that file
#      then Import reviewed contacts (Tab, Tab, Space at once after the preview); a JSON backup preview of the
#      same file (refused): the status line and the list's description after each;
#   5. a preview of own.adi, then Preview ADI import… pressed again and its panel closed by Escape; a JSON
#      backup saved to DIR/own.json, its preview, then Preview JSON backup… again and Escape: what still says
#      a preview is ready (nothing should: the press cleared the preview), and the status line.
# A test tool, not part of the suite; PROGRAM runs another build (atspi-session.sh):
#
#   [DISPLAY_NUMBER=N] tests/tools/true-now-over-atspi.sh DIR [SHOT] [CANCELLED_SHOT]
#
# SHOT saves a screenshot of the Logbook once the import is told; CANCELLED_SHOT, once the second ADI preview
# panel was closed by Escape.
set -euo pipefail
dir=${1:?a folder for the session}
shot=${2:-}
cancelled_shot=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
"$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
trap '"$here/atspi-session.sh" stop "$dir"' EXIT
# shellcheck source=/dev/null
. "$dir/env.sh"
window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' | head -1)
edit() { /usr/bin/python3 "$here/atspi_edit.py" "$@"; }
# What every shown object whose name or description holds WORD says, read over the bus.
read_out() { echo "    read over the bus ($1):"; edit says "$1" | sed 's/^/      /' || true; }
click() { xdotool mousemove "$1" "$2" click 1; }
centre() { edit centre "$1"; }
panel_shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
wait_panel() {
    for _ in $(seq 100); do
        [ "$(panel_shown "$1")" -ge 1 ] && return 0
        sleep 0.1
    done
    echo "$(basename "$0"): the panel \"$1\" never opened" >&2
    exit 1
}
# A path typed into the open panel and taken; the X focus back on the window (no window manager).
answer_panel() {
    sleep 0.5
    xdotool key ctrl+a
    xdotool type --delay 10 "$1"
    xdotool key Return
    sleep 0.3
    xdotool windowfocus "$window"
}
sleep 3

echo "1. 50 characters typed into Preset name:"
edit focus "Preset name"
sleep 0.5
xdotool type --delay 15 "$(printf 'A%.0s' $(seq 50))"
sleep 2
read_out "Cut to fit"

echo "2. four presets saved by Return:"
for name in P1 P2 P3 P4; do
    xdotool key ctrl+a
    xdotool type --delay 10 "$name"
    xdotool key Return
    sleep 0.15
done
sleep 3
read_out "Saved for"

echo "3. Export presets… clicked, pressed again by the accessibility action while its panel asks, then Escape:"
read -r ex ey < <(centre "Export presets…")
click "$ex" "$ey"
wait_panel "Export presets"
sleep 0.5
edit press "Export presets…"
sleep 1.5
read_out "still under way"
xdotool key Escape
sleep 0.3
xdotool windowfocus "$window"
sleep 2
echo "    2 s after Escape:"
read_out "still under way"
read_out "Saved for"

echo "4. the Logbook:"
read -r lx ly < <(/usr/bin/python3 "$here/atspi_focus.py" where "Logbook")
click "$lx" "$ly"
sleep 2
read -r cx cy < <(centre "Worked callsign")
read -r sx sy < <(centre "Save contact")
echo "  three contacts saved 0.1 s apart:"
for call in K1ABC K1ABD K1ABE; do
    click "$cx" "$cy"
    xdotool key ctrl+a
    xdotool type --delay 10 "$call"
    click "$sx" "$sy"
    sleep 0.1
done
sleep 3
read_out "Saved contact"

echo "  Export ADI… into own.adi:"
read -r ax ay < <(centre "Export ADI…")
read -r px py < <(centre "Preview ADI import…")
click "$ax" "$ay"
wait_panel "Export ADI"
answer_panel "$dir/own.adi"
sleep 3
read_out "own.adi"

echo "  a preview of own.adi, then Import reviewed contacts:"
click "$px" "$py"
wait_panel "Choose a local ADI logbook file to preview."
answer_panel "$dir/own.adi"
sleep 0.4
xdotool key Tab Tab space
sleep 3
read_out "Imported"
[ -z "$shot" ] || /usr/bin/python3 "$here/x_shot.py" "$shot"

echo "  a JSON backup preview of own.adi:"
read -r bx by < <(centre "Preview JSON backup…")
click "$bx" "$by"
wait_panel "Choose a Velmo Varovoz JSON logbook backup to preview."
answer_panel "$dir/own.adi"
sleep 3
read_out "own.adi"

# Presses BUTTON again over its ready preview, closes its panel (TITLE) by Escape and reads what the bus says of
# "preview ready" and of FILE 2 s later.
again_then_escape() { # BUTTON TITLE FILE
    read -r x y < <(centre "$1")
    click "$x" "$y"
    wait_panel "$2"
    sleep 0.5
    xdotool key Escape
    sleep 0.3
    xdotool windowfocus "$window"
    sleep 2
    echo "    2 s after Escape:"
    read_out "preview ready"
    read_out "$3"
}

echo "5. a preview of own.adi, then Preview ADI import… again, its panel closed by Escape:"
# The rows above the buttons have changed since: where they are now.
read -r px py < <(centre "Preview ADI import…")
click "$px" "$py"
wait_panel "Choose a local ADI logbook file to preview."
answer_panel "$dir/own.adi"
sleep 3
read_out "preview ready"
again_then_escape "Preview ADI import…" "Choose a local ADI logbook file to preview." own.adi
[ -z "$cancelled_shot" ] || /usr/bin/python3 "$here/x_shot.py" "$cancelled_shot"

echo "  a JSON backup into own.json, its preview, then Preview JSON backup… again and Escape:"
read -r jx jy < <(centre "Save JSON backup…")
read -r bx by < <(centre "Preview JSON backup…")
click "$jx" "$jy"
wait_panel "Save JSON backup"
answer_panel "$dir/own.json"
sleep 3
read_out "own.json"
click "$bx" "$by"
wait_panel "Choose a Velmo Varovoz JSON logbook backup to preview."
answer_panel "$dir/own.json"
sleep 3
read_out "preview ready"
again_then_escape "Preview JSON backup…" "Choose a Velmo Varovoz JSON logbook backup to preview." own.json
