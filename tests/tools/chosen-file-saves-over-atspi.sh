#!/usr/bin/env bash
# The saves into a file the operator chooses on the FT8 / FT4, Radio Screen and CAT Connection pages, as a
# screen reader on the bus hears them, with every fsync, fdatasync and rename taking SLOW_MS (3000 unless given;
# slow-disk.sh) and a listener (atspi_focus.py told) from before the program starts:
#   - the FT8 result report of a real recording's whole-file scan (Save FT8 result report),
#   - the Radio Screen's PNG of a frame from a stand-in radio (Save PNG…),
#   - a CAT attempt's report and the history bundle after Identify radio on the simulated radio (Save
#     report…, Save all reports…),
#   - a WAV clip recorded from a private PulseAudio server's virtual microphone (Save WAV clip…).
# For each: its panel opened by Space and the button pressed again through the accessibility action while the
# panel asks (the panels of that title open after it, what was told "… still under way"); then a save onto
# the slowed disk with Space pressed again 1 s after the panel answered (what the button read, what the second
# press was told, when the saved sentence came).
# A test tool, not part of the suite. As root, since the simulated radio's pty is bound over /dev/ttyUSB0 and
# the screen stand-in over /usr/bin/ssh in a mount namespace of its own (the stand-in runs the program's
# screen script on this machine over a file standing in for the display):
#
#   bash scripts/build.sh civ_radio_simulator velmo-varovoz && tests/tools/chosen-file-saves-over-atspi.sh DIR [SLOW_MS]
#
# PAGES picks some of "ft8 screen cat clip" (all unless set).
# shellcheck disable=SC2154 # dir, listener, log and slow come from slow-disk-session.sh, failed from panel-presses.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
if [ -z "${VELMO_IN_NAMESPACE:-}" ]; then
    mkdir -p "${1:?a folder for the session}"
    [ "$(id -u)" -eq 0 ] || fail "run as root: the radio's port and ssh are bound in a mount namespace"
    [ -e /dev/ttyUSB0 ] || { touch /dev/ttyUSB0 && made=1; }
    status=0
    VELMO_IN_NAMESPACE=1 unshare -m --propagation private "$0" "$@" || status=$?
    [ -z "${made:-}" ] || rm -f /dev/ttyUSB0
    exit $status
fi
folder=$(cd "$1" && pwd)
"$root/build/tests/cat/civ_radio_simulator" >"$folder/radio.log" 2>&1 &
radio=$!
wait_for 30 "the simulated radio's port" grep -q '^port ' "$folder/radio.log"
mount --bind "$(sed -n 's/^port //p' "$folder/radio.log")" /dev/ttyUSB0
mount --bind "$root/tests/maintenance/fixtures/radio_screen_fake_ssh.py" /usr/bin/ssh
mkdir -p "$folder/ssh"
export RADIO_SCREEN_FAKE_SSH_RECORD="$folder/ssh" X6100_SCREEN_TEST_FRAMEBUFFER="$folder/fb0"
# The radio's 480 x 800 display, 32-bit pixels: black with a red block at the top left.
python3 - "$X6100_SCREEN_TEST_FRAMEBUFFER" <<'PY'
import sys
row = lambda y: b"".join((b"\0\0\xff\0" if x < 60 and y < 40 else b"\0\0\0\0") for x in range(480))
open(sys.argv[1], "wb").write(b"".join(row(y) for y in range(800)))
PY

# The application finds the sound server through XDG_RUNTIME_DIR, which the session sets to DIR/run.
bash "$root/scripts/pulse-peer.sh" start "$folder/run" >/dev/null
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "$folder" "${2:-3000}"
trap 'kill ${listener:-} $radio 2>/dev/null || true; "$here/atspi-session.sh" stop "$dir"
    bash "$root/scripts/pulse-peer.sh" stop "$dir/run"' EXIT
start_listening_then_program
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
# shellcheck disable=SC2034 # read by refocus (keys-to-focus.sh)
refocus_settle=0.3 refocus_tries=60 refocus_step=0.1
# shellcheck source=/dev/null
. "$here/panel-presses.sh"
shown_said() { /usr/bin/python3 "$here/atspi_edit.py" said "$1" 2>/dev/null | grep -q .; }
# The bus told PATTERN since the mark MARK (read from the listener's log: a page of many rows takes long to walk).
heard() { [ -n "$(told_at "$1" "$2")" ]; }
to_page() { # NAME of its sidebar row
    tab_to "tree 'Pages'"
    press Home
    tab_to "'$1'" Down
    sleep 1.5
}

pages=${PAGES:-ft8 screen cat clip}
xdotool mousemove 1500 990 click 1
sleep 0.5
if [[ $pages == *ft8* ]]; then
    echo "FT8 / FT4: the result report of a whole-file scan"
    to_page "FT8 / FT4"
    tab_to "'Choose WAV file…'"
    xdotool key space
    wait_panel "Choose WAV file"
    sleep 0.5
    xdotool key ctrl+a
    xdotool type --delay 20 "$root/tests/data/ft8-real/191111_110115.wav"
    xdotool key Return
    refocus "Choose WAV file"
    wait_for 120 "the whole-file scan's result" shown_said "Save FT8 result report"
    tab_to "'Save FT8 result report'"
    second_press "Save FT8 result report" "Save FT8 result report"
    slow_save "Save FT8 result report" "Save FT8 result report" "$dir/report.json" "Saved FT8 result report to"
fi

if [[ $pages == *screen* ]]; then
    echo "Radio Screen: the PNG of a frame"
    to_page "Radio Screen"
    tab_to "text 'Radio IPv4 address'"
    xdotool key ctrl+a
    xdotool type --delay 20 "127.0.0.1"
    tab_to "'Start live view'"
    mark "LIVE VIEW"
    xdotool key space
    wait_for 60 "a frame from the stand-in radio" heard "LIVE VIEW" "[^']*Captured"
    tab_to "'Save PNG…'"
    second_press "Save PNG…" "Save radio screen"
    slow_save "Save PNG…" "Save radio screen" "$dir/screen.png" "Saved "
    tab_to "'Stop live view'" shift+Tab
    xdotool key space
fi

if [[ $pages == *cat* ]]; then
    echo "CAT Connection: an attempt's report and the history bundle"
    to_page "CAT Connection"
    tab_to "combo box '/dev/ttyUSB0'\|combo box 'Choose a port'"
    if last_focus | grep -q "Choose a port"; then
        press Down
        # The choice is written over the slowed disk; a confirmation given before it lands goes with it.
        sleep $((slow * 3 / 1000 + 2))
    fi
    tab_to "check box 'Opening my CAT port"
    press space
    tab_to "push button 'Identify radio'"
    mark "IDENTIFY"
    xdotool key space
    wait_for 60 "the attempt's row" heard IDENTIFY "Identify radio · "
    tab_to "'Identify radio · " # the attempt's row, opened
    press space
    tab_to "'Save report…'"
    second_press "Save report…" "Save report"
    slow_save "Save report…" "Save report" "$dir/attempt.txt" "Saved "
    tab_to "'Save all reports…'" shift+Tab
    second_press "Save all reports…" "Save all reports"
    slow_save "Save all reports…" "Save all reports" "$dir/attempts.txt" "Saved "
fi

if [[ $pages == *clip* ]]; then
    echo "FT8 / FT4: a WAV clip of the receive level monitor"
    to_page "FT8 / FT4"
    tab_to "combo box"
    xdotool key --delay 500 alt+Down Down Return
    tab_to "'Start audio input'"
    press space
    tab_to "'Record 15-second clip'"
    press space
    sleep 3
    last_focus | grep -q "'Finish recording'" || tab_to "'Finish recording'"
    mark "FINISH"
    press space
    wait_for 30 "the clip held" heard FINISH "[^']*captured in memory"
    tab_to "'Save WAV clip…'"
    second_press "Save WAV clip…" "Save WAV clip"
    slow_save "Save WAV clip…" "Save WAV clip" "$dir/clip.wav" "Saved "
    tab_to "'Stop audio input'" shift+Tab
    press space
fi

echo "slowed: every fsync, fdatasync and rename ${slow} ms; load: $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$failed" -eq 0 ] || { echo "$(basename "$0"): a press showed what it must not (above)" >&2; exit 1; }
