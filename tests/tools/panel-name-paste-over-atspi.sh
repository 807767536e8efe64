#!/usr/bin/env bash
# A file panel's name field pasted into by Ctrl+V from a clipboard owner (xclip) stopped before it answers,
# "xyz" typed in the same burst, the owner let go STOPPED seconds later (1.5 unless given): what the name
# field holds, read back by a copy (the pasted text first, then the keys), the window's longest silence on
# the bus meanwhile (a probe asks it every 50 ms) and whether the panel still closes on Escape. A test tool,
# not part of the suite; it starts and stops its own session:
#
#   tests/tools/panel-name-paste-over-atspi.sh DIR [STOPPED]
set -euo pipefail
dir=${1:?a folder for the session}
stopped=${2:-1.5}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
"$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
owner=
probe=
# Each kill may find its process gone: the session is stopped whatever they answer.
trap '[ -z "$owner" ] || kill -CONT "$owner" 2>/dev/null || true; [ -z "$owner" ] || kill "$owner" 2>/dev/null || true
    [ -z "$probe" ] || kill "$probe" 2>/dev/null || true; "$here/atspi-session.sh" stop "$dir"' EXIT
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
sleep 2
xdotool mousemove 1500 990 click 1
/usr/bin/python3 "$here/atspi_edit.py" press "Export presets…" &
wait_for 20 "the Export presets panel" sh -c 'xdotool search --onlyvisible --name "^Export presets" >/dev/null'
panel=$(xdotool search --onlyvisible --name "^Export presets" | head -1)
xdotool windowfocus "$panel"
sleep 0.5
xdotool key ctrl+a BackSpace
printf 'PANELNAME' >"$dir/offered.txt"
# -quiet: xclip stays in the foreground, so $! is the owner itself.
xclip -selection clipboard -loops 1 -quiet -i "$dir/offered.txt" >/dev/null 2>&1 &
owner=$!
sleep 0.3
kill -STOP "$owner"
/usr/bin/python3 "$here/pastes-over-atspi.py" --probe "$dir/probe.log" "$(cat "$dir/app.pid")" &
probe=$!
sleep 0.5
xdotool key --delay 0 ctrl+v x y z
sleep "$stopped"
kill -CONT "$owner"
sleep 1.5
kill "$probe" 2>/dev/null || true
probe=
# Read back by a copy: the field's own Copy makes the program the owner.
xdotool key ctrl+a ctrl+c
sleep 0.5
echo "the name field holds: '$(timeout 5 xclip -o -selection clipboard 2>/dev/null || echo "(no answer)")'"
awk 'NR > 1 { gap = $1 - last; if (gap > worst) worst = gap } { last = $1 }
    END { printf "longest silence on the bus: %.2f s\n", worst }' "$dir/probe.log" 2>/dev/null || true
xdotool key Escape
sleep 1
if xdotool search --onlyvisible --name "^Export presets" >/dev/null; then
    echo "the panel did not close on Escape"
else
    echo "the panel closed on Escape"
fi
