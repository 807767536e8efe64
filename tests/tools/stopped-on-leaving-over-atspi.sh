#!/usr/bin/env bash
# Work on the FT8 / FT4 page stopped by leaving the page, as a screen reader on the bus hears it (a listener,
# atspi_focus.py told, from before the start):
#   1. Check Mac clock against a time server on loopback that never answers (127.0.0.77:123, bound here;
#      the tool stops unless the field holds that address), pressed by Space, the page left by a click on
#      the DX Cluster row 0.5 s later, visited again 2 s later: how many times "Clock check stopped because
#      this page was closed." was told while away and after the return. RUNS times.
#   2. The same with "Search and decode local WAV" (FT8) over a real recording: "Search stopped because this
#      page was closed.". RUNS times.
#   3. FT4: "Check FT4 sync pattern" pressed by its accessibility action and the page left by a click
#      0.07-0.09 s later; back on the page 2 s later: whether the check still reads "Checking 16 FT4
#      synchronization symbols…" and whether the button is greyed. FT4_RUNS times.
# Screenshots of each outcome go to SHOTS. Needs root (the loopback time server binds port 123). A test
# tool, not part of the suite; it starts and stops its own session:
#
#   [RUNS=3] [FT4_RUNS=4] tests/tools/stopped-on-leaving-over-atspi.sh DIR [SHOTS]
set -euo pipefail
dir=${1:?a folder for the session}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
shots=${2:-$dir}
runs=${RUNS:-3}
ft4_runs=${FT4_RUNS:-4}
server=127.0.0.77
mkdir -p "$dir" "$shots"
dir=$(cd "$dir" && pwd)
log="$dir/told.log"

# The time server that hears the query and never answers: the check waits its three seconds.
python3 - "$server" >"$dir/time-server.log" 2>&1 <<'PY' &
import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind((sys.argv[1], 123))
print("LISTENING", flush=True)
while True:
    data, peer = s.recvfrom(2048)
    print(f"{time.time():.3f} query from {peer[0]}:{peer[1]}, {len(data)} bytes", flush=True)
PY
time_server=$!
ATSPI_TOLD="$log" "$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
trap 'kill $time_server 2>/dev/null || true; "$here/atspi-session.sh" stop "$dir"' EXIT
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
server_up() { alive "$time_server" || fail "the loopback time server ended: $(cat "$dir/time-server.log")"
    grep -q LISTENING "$dir/time-server.log"; }
wait_for 10 "the loopback time server" server_up
window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' | head -1)
xdotool windowsize "$window" 1600 1000
sleep 2

# The accessibility side: a shown control's text or state, and a button pressed by its action.
acc() {
    /usr/bin/python3 - "$here" "$@" <<'PY'
import sys, time
sys.path.insert(0, sys.argv[1])
import atspi_focus as f
import pyatspi
command, rest = sys.argv[2], sys.argv[3:]
def shown(role, name):
    for a, _ in f.walk(f.application()):
        try:
            if a.getRoleName() == role and a.name == name and a.getState().contains(pyatspi.STATE_SHOWING):
                return a
        except Exception:
            pass
    sys.exit(f"no shown {role} '{name}'")
if command == "text":  # ROLE NAME: its text
    print(shown(rest[0], rest[1]).queryText().getText(0, -1))
elif command == "enabled":  # ROLE NAME: yes or no
    print("yes" if shown(rest[0], rest[1]).getState().contains(pyatspi.STATE_ENABLED) else "no")
elif command == "press-then-click":  # BUTTON SECONDS X Y: the action, then a click SECONDS later
    import ctypes
    # The click through XTest, set up before the press: a process started after it would take longer than
    # the wait on a loaded machine.
    x11, xtst = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXtst.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    xtst.XTestFakeMotionEvent(display, -1, int(rest[2]), int(rest[3]), 0)
    x11.XFlush(display)
    button = shown("push button", rest[0])
    action = button.queryAction()
    pressed = time.monotonic()
    action.doAction(0)
    time.sleep(max(0.0, float(rest[1]) - (time.monotonic() - pressed)))
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XFlush(display)
    print(f"{time.monotonic() - pressed:.3f}")
PY
}
# The two rows' places, asked once: on a loaded machine each question takes seconds.
dx_row=$(/usr/bin/python3 "$here/atspi_focus.py" where "DX Cluster")
digital_row=$(/usr/bin/python3 "$here/atspi_focus.py" where "FT8 / FT4")
to_row() { # the row's place, clicked
    xdotool mousemove "${1% *}" "${1#* }" click 1
}
# Told lines since the mark holding TEXT.
told_since() { sed -n "/^## $1\$/,\$p" "$log" | grep -c -F -- "$2" || true; }

to_row "$digital_row"
sleep 2
tab_to "text 'Time server IPv4'"
xdotool key ctrl+a
xdotool type --delay 30 "$server"
sleep 0.5
[ "$(acc text text 'Time server IPv4')" = "$server" ] ||
    fail "the time server field holds \"$(acc text text 'Time server IPv4')\", not $server: no check is pressed"

echo "1. Check Mac clock, the page left 0.5 s after the press"
for run in $(seq "$runs"); do
    tab_to "push button 'Check Mac clock'"
    mark "CLOCK $run"
    xdotool key space
    sleep 0.5
    to_row "$dx_row"
    sleep 2
    mark "CLOCK $run BACK"
    away=$(told_since "CLOCK $run" "Clock check stopped because this page was closed.")
    to_row "$digital_row"
    sleep 2.5
    back=$(told_since "CLOCK $run BACK" "Clock check stopped because this page was closed.")
    checking=$(told_since "CLOCK $run" "Checking the entered time server once…")
    echo "   run $run: told while away $away, after the return $back (\"Checking…\" told $checking);" \
        "queries heard by the server: $(grep -c query "$dir/time-server.log" || true)"
    [ "$run" -gt 1 ] || { tab_to "push button 'Check Mac clock'"; press Tab
        python3 "$here/x_shot.py" "$shots/op-ft8-ft4-clock-check-stopped-told-on-return.png"; }
    sleep 2 # the dropped query's three seconds over
done

echo "2. Search and decode local WAV (FT8), the page left at once"
tab_to "'Choose WAV file…'"
press space
sleep 1.5
xdotool key ctrl+a
xdotool type --delay 10 "$root/tests/data/ft8-real/191111_110115.wav"
mark "CHOSEN"
xdotool key Return
sleep 0.5
xdotool windowfocus "$window"
scanned() { [ "$(told_since CHOSEN "Whole-file FT8 scan finished")" -gt 0 ]; }
wait_for 120 "the whole-file scan's result" scanned
for run in $(seq "$runs"); do
    tab_to "'Search the selected local WAV segment for FT8 messages'"
    mark "SEARCH $run"
    xdotool key space
    to_row "$dx_row"
    sleep 1.5
    mark "SEARCH $run BACK"
    away=$(told_since "SEARCH $run" "Search stopped because this page was closed.")
    to_row "$digital_row"
    sleep 2.5
    back=$(told_since "SEARCH $run BACK" "Search stopped because this page was closed.")
    searching=$(told_since "SEARCH $run" "Searching and checking a bounded local WAV segment…")
    echo "   run $run: told while away $away, after the return $back (\"Searching…\" told $searching)"
    [ "$run" -gt 1 ] || { tab_to "'Search the selected local WAV segment for FT8 messages'"; press Tab
        python3 "$here/x_shot.py" "$shots/op-ft8-ft4-search-stopped-told-on-return.png"; }
done

echo "3. Check FT4 sync pattern by its action, the page left 0.07-0.09 s later"
# The Digital mode's FT8 and FT4 are one Tab stop: the arrow moves between them.
tab_to "'Open audio file…'"
tab_to "check box 'FT8'"
press Right
last_focus | grep -q "check box 'FT4'" || press space
sleep 2
tab_to "text 'Start time (seconds)'"
xdotool key ctrl+a
xdotool type --delay 30 "0.5"
press Tab
xdotool key ctrl+a
xdotool type --delay 30 "1500"
tab_to "push button 'Check FT4 sync pattern'"
for run in $(seq "$ft4_runs"); do
    delay=$(awk -v r="$run" 'BEGIN { printf "%.3f", 0.07 + 0.02 * ((r - 1) % 3) / 2 }')
    mark "FT4 $run"
    took=$(acc press-then-click "Check FT4 sync pattern" "$delay" "${dx_row% *}" "${dx_row#* }")
    sleep 2
    to_row "$digital_row"
    sleep 2.5
    shown=$(/usr/bin/python3 "$here/atspi_focus.py" tree | grep -E "Checking 16 FT4|Check stopped because|FT4 synchronization candidate found|No FT4" |
        grep showing | sed "s/^ *//" | paste -sd';' - || true)
    echo "   run $run: left ${took} s after the action; the button enabled: $(acc enabled 'push button' 'Check FT4 sync pattern');" \
        "\"Checking 16…\" told $(told_since "FT4 $run" "Checking 16 FT4 synchronization symbols"), \"Check stopped…\" told" \
        "$(told_since "FT4 $run" "Check stopped because this page was closed."); shown: ${shown:-nothing of the check}"
    [ "$run" -gt 1 ] || { tab_to "push button 'Check FT4 sync pattern'"; press Tab
        python3 "$here/x_shot.py" "$shots/op-ft4-check-left-0.07s-after-action-then-returned.png"; }
done
