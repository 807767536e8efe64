#!/usr/bin/env bash
# Another program rewrites the settings file in place with a long pause while the operator types a call into
# the FT8 / FT4 page's "Your callsign" (VELMO_TYPE_AT seconds into the pause, 0.5 unless set), then presses
# Save preset on the Station page. Prints how the file changed in time, before and after; screenshots go to
# DIR. A test tool, not part of the suite.
#
#   bash scripts/build.sh velmo_settings_writer velmo-varovoz && tests/tools/rewrite-while-typing.sh DIR [PAUSE_MS]
set -euo pipefail
dir=${1:?a folder for the session}
pause=${2:-6000}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
root=$(cd "$here/../.." && pwd)
writer="$root/build/tests/common/velmo_settings_writer"
ini="$dir/cfg/Velmo Varovoz/user-defaults.ini"

mkdir -p "$dir/cfg/Velmo Varovoz"
"$writer" "$ini" set digitalOwnCall K1OLD
"$writer" "$ini" station JO01ab
"$writer" "$ini" preset-add G90 Stored 14.074
"$writer" "$ini" connection G90 port /dev/ttyUSB0
"$writer" "$ini" lock G90 /dev/ttyUSB0
cp "$ini" "$dir/before.ini"

"$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
trap 'kill $watcher ${timeline:-} 2>/dev/null || true; "$here/atspi-session.sh" stop "$dir"' EXIT
window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' | head -1)
xdotool windowfocus --sync "$window"
sleep 1

# Ready before the rewrite: the preset typed on the Station page, the focus in the FT8 / FT4 page's call field.
tab_to "tree 'Pages'"
tab_to "'Preset name'"
xdotool type --delay 40 "During"
tab_to "'Frequency in MHz'"
xdotool type --delay 40 "7.074"
tab_to "tree 'Pages'" shift+Tab
tab_to "'FT8 / FT4'" Down
sleep 1.5
tab_to "'Your callsign'"

"$writer" "$ini" rewrite-in-place "$pause" >"$dir/rewrite.log" 2>&1 &
rewriter=$!
wait_for 30 "the settings writer's pause" grep -q paused "$dir/rewrite.log"
start=$(date +%s.%N)
since() { echo "$(date +%s.%N) - $start" | bc; }
# The file's changes as they happen: time into the pause, size, own call, preset names.
(
    set +e
    last=
    while :; do
        now="$(wc -c <"$ini" 2>/dev/null) $(grep -o 'digitalOwnCall=[A-Z0-9]*' "$ini" 2>/dev/null) $(grep -o '\\"name\\":\\"[A-Za-z]*' "$ini" 2>/dev/null | sed 's/.*"//' | tr '\n' ' ')"
        [ "$now" = "$last" ] || echo "$(since) s: $now"
        last=$now
        sleep 0.05
    done
) >"$dir/timeline.txt" &
timeline=$!
sleep "${VELMO_TYPE_AT:-0.5}"
press ctrl+a
xdotool type --delay 60 "K2NEW"
echo "typed the call $(since) s into the pause; the file then: $(wc -c <"$ini") bytes"
# The Station page and its Save preset button by the pointer (their places in a 1600×1000 window).
xdotool mousemove 60 46 click 1
sleep 0.5
xdotool mousemove 1268 622 click 1
pressed_at=$(since)
echo "pressed Save preset $pressed_at s into the pause; the file then: $(wc -c <"$ini") bytes"
# The precondition of what follows: the typing and Save preset both within the other program's pause.
within_pause "$pressed_at" "$pause" "typed and pressed" "Save preset" "a save"
# The sentence's line under the entry, every half second: when does it change?
shot=0
while [ "$(echo "$(since) < ${pause} / 1000 + 2" | bc)" = 1 ]; do
    shot=$((shot + 1))
    python3 "$here/x_shot.py" -crop 900x24+500+634 "$dir/sentence-$shot.png"
    echo "$(since) $shot $(md5sum <"$dir/sentence-$shot.png" | cut -c1-8)" >>"$dir/sentences.txt"
    sleep 0.3
done
echo "the sentence's line in time (s into the pause, shot, its pixels' checksum):"
uniq -f2 "$dir/sentences.txt" | sed 's/^/    /'
cp "$ini" "$dir/during.ini"
wait "$rewriter"
echo "the other program wrote its bytes back $(since) s into the pause"
for _ in $(seq 100); do
    grep -q 'digitalOwnCall=K2NEW' "$ini" && break
    sleep 0.1
done
echo "typed call in the file $(since) s into the pause"
sleep 1
python3 "$here/x_shot.py" "$dir/after-rewrite.png"

cp "$ini" "$dir/after.ini"
echo "--- the file in time"
cat "$dir/timeline.txt"
echo "--- before"
cat "$dir/before.ini"
echo "--- after"
cat "$dir/after.ini"
# A run whose keys missed the pause shows nothing of a save during a rewrite: it fails.
# shellcheck disable=SC2154 # within comes from atspi-keys.sh
[ "$within" = yes ]
