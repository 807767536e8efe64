#!/usr/bin/env bash
# Where the focus lands, as heard over the accessibility bus, after the moves a key or the program makes away
# from the control pressed: Shift+Tab from the sidebar into a Logbook of 250 contacts, Edit near the bottom of
# the view, Prepare log draft on a DX spot (a new draft, then one refused), Save preset, Open preset in CAT
# Studio, Remove preset (the two preset writes say their sentence once the write ended), Check SSH twice.
# Each prints its focus arrivals with what the control says and whether it is in view. A test tool, not part
# of the suite; run it on a fresh session:
#
#   tests/tools/atspi-session.sh start DIR && tests/tools/moves-over-atspi.sh DIR
#   tests/tools/atspi-session.sh stop DIR
set -euo pipefail
dir=${1:?session folder given to atspi-session.sh}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$dir/env.sh"
window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' | head -1)

adi() { printf '<%s:%d>%s' "$1" "${#2}" "$2"; }
{
    echo "Test log"
    adi ADIF_VER 3.1.6
    echo "<EOH>"
    for i in $(seq 0 249); do
        adi CALL "Q$((i % 10))T$(printf '%03d' "$i")"
        adi QSO_DATE 20240502
        adi TIME_ON "$(printf '%02d%02d' $((i / 60)) $((i % 60)))"
        adi FREQ 7.074
        adi MODE FT8
        echo "<EOR>"
    done
} >"$dir/many.adi"

# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
trap 'kill $watcher 2>/dev/null || true' EXIT

# Opens a page by a click on its sidebar row (a set-up step): the focus is then on the sidebar.
page() {
    local at
    at=$(/usr/bin/python3 "$here/atspi_focus.py" where "$1")
    xdotool mousemove ${at% *} ${at#* } click 1
    sleep 2
}

xdotool mousemove 1500 950 click 1
sleep 0.5
page Logbook
tab_to "Preview ADI import"
settle=8 import_by_keys "$dir/many.adi"

page Logbook
act SHIFT_TAB_INTO_250 shift+Tab
python3 "$here/x_shot.py" "$dir/shift-tab-into-250.png"

page Logbook
tab_to "Edit contact"
press Tab Tab Tab Tab Tab Tab
tail -1 "$log" | grep -q "Edit contact" || tab_to "Edit contact"
act EDIT_NEAR_BOTTOM space
python3 "$here/x_shot.py" "$dir/edit-near-bottom.png"
tab_to "push button 'Cancel edit'"
press space

now=$(date -u +%H%M)
page "DX Cluster"
tab_to "DX cluster transcript to parse locally"
xdotool type --delay 20 "DX de Q2XYZ:  14074.0  Q3TST  FT8 -12 dB  ${now}Z"
tab_to "Parse spots"
press space
tab_to "Prepare log draft for DX spot Q3TST"
act PREPARE_DRAFT space
python3 "$here/x_shot.py" "$dir/prepare-draft.png"

page "DX Cluster"
tab_to "DX cluster transcript to parse locally"
press ctrl+a
xdotool type --delay 20 "DX de Q2XYZ:  14074.0  Q5ZZZ  FT8 -12 dB  ${now}Z"
tab_to "Parse spots"
press space
tab_to "Prepare log draft for DX spot Q5ZZZ"
act PREPARE_DRAFT_REFUSED space
python3 "$here/x_shot.py" "$dir/prepare-draft-refused.png"

page Station
tab_to "Preset name"
xdotool type --delay 40 "Alpha"
tab_to "Frequency in MHz"
xdotool type --delay 40 "14.074"
tab_to "Save preset"
act SAVE_PRESET space
python3 "$here/x_shot.py" "$dir/save-preset.png"
tab_to "Open preset .*Alpha"
act OPEN_PRESET_IN_CAT_STUDIO space
python3 "$here/x_shot.py" "$dir/open-preset.png"

page Station
tab_to "Remove preset .*Alpha"
act REMOVE_PRESET space
python3 "$here/x_shot.py" "$dir/remove-preset.png"

page "Network Check"
tab_to "Radio IPv4 address"
xdotool type --delay 40 "127.0.0.1"
tab_to "Check SSH"
act CHECK_SSH_1 space
act CHECK_SSH_2 space
python3 "$here/x_shot.py" "$dir/check-ssh.png"
echo "screenshots: $dir/*.png"
