#!/usr/bin/env bash
# Live receive on the FT8 / FT4 page, as heard over the accessibility bus: real FT8 recordings played into the
# private PulseAudio server's virtual microphone, one per 15-second cycle; the focus rests on the "Band
# activity" list for a minute, and every name change of it is printed ("unchanged" when the name read is the
# one it had: said again for nothing). Then a choice in the audio input picker and "Draft log" on a decoded
# row, with their focus arrivals. A test tool, not part of the suite; it starts and stops its own session:
#
#   bash scripts/build.sh velmo-varovoz && tests/tools/live-over-atspi.sh DIR [SECONDS]
set -euo pipefail
dir=${1:?a folder for the session}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
root=$(cd "$here/../.." && pwd)
mkdir -p "$dir/run"
# The application finds the server through XDG_RUNTIME_DIR, which the session sets to DIR/run.
bash "$root/scripts/pulse-peer.sh" start "$dir/run" >/dev/null
"$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
player=
trap 'kill $watcher $player 2>/dev/null || true; "$here/atspi-session.sh" stop "$dir"; bash "$root/scripts/pulse-peer.sh" stop "$dir/run"' EXIT

# One recording per receive cycle, each started on a 15-second boundary of the clock.
play() {
    while :; do
        for wav in "$root"/tests/data/ft8-real/*.wav; do
            sleep "$(python3 -c 'import time; print(15 - time.time() % 15)')"
            paplay -d inject "$wav" &
        done
    done
}

page() {
    local at
    at=$(/usr/bin/python3 "$here/atspi_focus.py" where "$1")
    xdotool mousemove ${at% *} ${at#* } click 1
    sleep 2
}

xdotool mousemove 1500 950 click 1
sleep 0.5
page "FT8 / FT4"
tab_to "combo box"
act AUDIO_INPUT_CHOICE --delay 500 alt+Down Down Return
tab_to "Start live receive"
press space
play >/dev/null 2>&1 &
player=$!
# Decoded rows come after a cycle or two.
for _ in $(seq 60); do
    /usr/bin/python3 "$here/atspi_focus.py" tree 2>/dev/null | grep -c "Band activity ([1-9]" >/dev/null && break
    sleep 3
done
tab_to "Band activity ("
settle=$seconds act "LIVE_RECEIVE_${seconds}S_ON_BAND_ACTIVITY" ctrl
python3 "$here/x_shot.py" "$dir/live-band-activity.png"
since=$(sed -n "/^## LIVE_RECEIVE/,\$p" "$log")
echo "name changes of the focused list: $(grep -c ' NAME ' <<<"$since" || true)," \
    "unchanged: $(grep -c ' NAME .*unchanged' <<<"$since" || true)"
# Follow latest off: a new cycle would rebuild the rows, and the open menu with its row.
tab_to "check box 'Follow latest'" shift+Tab
press space
tab_to "Draft log for callsign from message"
# The window holds the X focus, as a window manager would give it: the menu's keyboard grab then takes the keys.
xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Velmo Varovoz$' | head -1)"
mark DRAFT_LOG
press space # the menu of the message's callsigns
press Down  # its first callsign
menu_heard() { sed -n '/^## DRAFT_LOG$/,$p' "$log" | grep -q "FOCUS menu item"; }
wait_for 20 "the focus arriving in the Draft log menu" menu_heard
mark DRAFT_LOG_CHOSEN
press Return
sleep 3
report DRAFT_LOG
python3 "$here/x_shot.py" "$dir/draft-log.png"
