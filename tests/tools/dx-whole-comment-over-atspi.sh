#!/usr/bin/env bash
# A spot's whole comment, as the keyboard and a screen reader on the bus meet it: a transcript of two spots
# typed into the DX Cluster page's paste box and parsed, one with a 64-character comment, one with a Hindi
# comment of more vowel signs than a row shows at rest; then Tab to each spot's first button. Prints each
# focus arrival (the button's description is the whole comment) and screenshots the page while each row has
# the focus (the row then shows its comment whole). A test tool, not part of the suite; run it on a fresh
# session:
#
#   tests/tools/atspi-session.sh start DIR && tests/tools/dx-whole-comment-over-atspi.sh DIR
#   tests/tools/atspi-session.sh stop DIR
set -euo pipefail
dir=${1:?session folder given to atspi-session.sh}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
trap 'kill $watcher 2>/dev/null || true' EXIT

long="FT8 CQ POTA K-1234 up 2, strong into EU, QSL via LoTW or bureau!"
hindi="दिल्ली क्षेत्र से सिग्नल बहुत अच्छा है"
echo "comments: ${#long} and ${#hindi} characters"
now=$(date -u +%H%M)

xdotool mousemove 1500 950 click 1
sleep 0.5
tab_to "tree 'Pages'"
press Home Down
sleep 1
tab_to "DX cluster transcript to parse locally"
xdotool type --delay 30 "DX de Q2XYZ:  14074.0  Q3LNG  $long  ${now}Z"
press Return
xdotool type --delay 60 "DX de Q2XYZ:  7074.0  Q4HIN  $hindi  ${now}Z"
tab_to "Parse spots"
press space
sleep 1
for call in Q3LNG Q4HIN; do
    tab_to "Find DX spot $call in Logbook"
    sleep 1
    echo "FOCUS on $call: $(grep ' FOCUS ' "$log" | tail -1)"
    echo "told: $(/usr/bin/python3 "$here/atspi_focus.py" focused 2>/dev/null | head -1)"
    python3 "$here/x_shot.py" "$dir/whole-comment-$call.png"
done
echo "screenshots: $dir/whole-comment-*.png"
