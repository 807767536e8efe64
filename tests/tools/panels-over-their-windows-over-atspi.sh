#!/usr/bin/env bash
# Each press opens its own panel over its own window, and Quit and a window's close take a panel that asks along,
# pressed as a screen reader or a voice control presses (the accessibility action), in a session of its own:
#   1. File ▸ Settings…, its "Export all family logs…" panel asking; then Export presets… in the main window:
#      the panels shown after it.
#   2. The X focus on the Settings window's panel, Import presets… pressed behind the Export presets panel: the
#      window with the X focus after it (that panel, come forward) and the panels shown; Escape on the Export
#      presets panel: the panels shown after it (the Import presets panel opens in its turn).
#   3. Ctrl+Q while the two panels ask: the program's exit status, and how long after the key it ended.
#   4. Started again, Export presets… asking, the main window closed as a window manager's close button does
#      (x_close.py): the exit status, and how long after the close it ended.
#   5. An export into DIR/chosen killed (SIGKILL) while its write waits on a slowed disk (every fsync 5 s), with
#      another program's ".velmo-tmp-presets.json" there; started again, an export into the same folder: what
#      the folder holds after each.
# A test tool, not part of the suite:
#
#   tests/tools/panels-over-their-windows-over-atspi.sh DIR [SHOT]
#
# SHOT saves a screenshot of step 1's two panels, each window moved apart so both show.
# shellcheck disable=SC2154 # window is atspi-restart.sh's
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dir=${1:?a folder for the session}
shot=${2:-}
program=${VELMO_PROGRAM:-$root/build/velmo-varovoz}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
PROGRAM=none "$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-restart.sh"
trap '"$here/atspi-session.sh" stop "$dir" >/dev/null' EXIT
edit=("/usr/bin/python3" "$here/atspi_edit.py")
chosen="$dir/chosen"

# Starts the program (with PRELOAD, every fsync slowed 5 s), keeping its PID in app.pid and, once it ends, its
# exit status in status; waits for its window (`window`).
run_program() { # [PRELOAD]
    rm -f "$dir/status" "$dir/app.pid"
    (
        if [ -n "${1:-}" ]; then
            VELMO_SLOW_SYNC_MS=5000 LD_PRELOAD="$1" "$program" >>"$dir/app.log" 2>&1 &
        else
            "$program" >>"$dir/app.log" 2>&1 &
        fi
        echo $! >"$dir/app.pid"
        status=0
        { wait $! || status=$?; } 2>/dev/null
        echo "$status" >"$dir/status"
    ) &
    # A loaded machine may start the subshell late: the PID of an earlier run must not stand in for it.
    wait_for 30 "the program's PID" test -s "$dir/app.pid"
    wait_for_window
    sleep 2
}
shown() { xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | sed 's/ — Velmo Varovoz$//' |
    paste -sd'|' -; }
focused() { xdotool getwindowfocus getwindowname 2>/dev/null | sed 's/ — Velmo Varovoz$//' || echo none; }
window_named() { xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -1; }
panel_shown() { [ -n "$(window_named "$1")" ]; }
ended() { [ -s "$dir/status" ]; }
# Waits for the program's end after MARK (microseconds) and prints its status and the seconds it took.
end_after() { # MARK
    wait_for 30 "the program's end" ended
    awk -v s="$(cat "$dir/status")" -v a="$1" -v b="$(now_us)" 'BEGIN {
        printf "exit status %d, ended within %.2f s\n", s, (b - a) / 1e6 }'
}
export_into() { # PATH
    "${edit[@]}" press "Export presets…"
    wait_for 20 "the Export presets panel" panel_shown "Export presets"
    sleep 0.5
    xdotool key ctrl+a
    xdotool type --delay 10 "$1"
    xdotool key Return
}

run_program
echo "1. a panel asking over the Settings window, Export presets… pressed in the main window:"
"${edit[@]}" menu "Settings…"
wait_for 20 "the Settings window" panel_shown "Settings"
"${edit[@]}" press "Export all family logs…"
wait_for 20 "the family logs' panel" panel_shown "Export all family logs…"
echo "    shown: $(shown)"
"${edit[@]}" press "Export presets…"
sleep 2
echo "    after the press: $(shown)"
if [ -n "$shot" ]; then
    xdotool windowmove "$(window_named Settings)" 1060 30
    xdotool windowmove "$(window_named "Export all family logs")" 950 560
    xdotool windowmove "$(window_named "Export presets")" 250 300
    sleep 1
    /usr/bin/python3 "$here/x_shot.py" "$shot"
fi

echo "2. Import presets… pressed behind the Export presets panel:"
# The X focus on the other window's panel, and a key, so the program's next activation is newer than that focus.
xdotool windowfocus "$(window_named "Export all family logs")"
xdotool key shift
sleep 0.5
echo "    the X focus before: $(focused)"
"${edit[@]}" press "Import presets…"
sleep 2
echo "    the X focus after: $(focused); shown: $(shown)"
xdotool key Escape
sleep 2
echo "    after Escape on the Export presets panel: $(shown); the X focus: $(focused)"

echo "3. Ctrl+Q while two panels ask:"
mark=$(now_us)
xdotool key ctrl+q
echo "    $(end_after "$mark")"

echo "4. the main window closed by its window manager while its panel asks:"
run_program
"${edit[@]}" press "Export presets…"
wait_for 20 "the Export presets panel" panel_shown "Export presets"
sleep 0.5
mark=$(now_us)
/usr/bin/python3 "$here/x_close.py" "$window"
echo "    $(end_after "$mark")"

echo "5. an export killed during its write, then the next export into that folder:"
rm -rf "$chosen"
mkdir -p "$chosen"
echo "another program's" >"$chosen/.velmo-tmp-presets.json"
gcc -shared -fPIC -O2 -o "$dir/slow_disk.so" "$here/slow_disk_shim.c" -ldl
run_program "$dir/slow_disk.so"
export_into "$chosen/Velmo-Presets-G90.json"
temporary_there() { find "$chosen" -name '.velmo-tmp-????????-*' | grep -q .; }
wait_for 20 "the archive's temporary" temporary_there
kill -KILL "$(cat "$dir/app.pid")"
wait_for 10 "the killed program's end" ended
listed() { find "$chosen" -mindepth 1 -printf '%f\n' | sort | paste -sd' ' -; }
echo "    after the kill: $(listed)"
run_program
export_into "$chosen/Velmo-Presets-G90.json"
archive_there() { [ -f "$chosen/Velmo-Presets-G90.json" ]; }
wait_for 20 "the archive" archive_there
sleep 0.5
echo "    after the next export: $(listed)"
kill "$(cat "$dir/app.pid")"
wait_for 30 "the program's end" ended
