#!/usr/bin/env bash
# The program's memory (resident set and its anonymous part, from /proc) on a virtual X server with folders
# of its own: 15 s after the start, then after each page of the sidebar is shown by a click (2 s apart), and
# again after 15 s idle on the last. With COUNT the logbook holds COUNT contacts written for the run (this
# build's logbook_switch_bench writes it; NOTES gives their notes' shape, as the bench names them). Compare
# builds by PROGRAM. A test tool, not part of the suite:
#
#   tests/tools/memory-over-xvfb.sh DIR [COUNT [PROGRAM [DISPLAY]]]
set -euo pipefail
dir=${1:?a folder for the run}
count=${2:-0}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=${3:-$root/build/velmo-varovoz}
display=${4:-73}
rm -rf "$dir" && mkdir -p "$dir/home" "$dir/cfg" "$dir/data/Velmo Varovoz" "$dir/run"
chmod 700 "$dir/run"
if [ "$count" -gt 0 ]; then
    # shellcheck disable=SC2086
    "$root/build/bench/logbook_switch_bench" --write-logbook "$dir/data/Velmo Varovoz/logbook-v1.json" \
        "$count" ${NOTES:+--notes $NOTES}
fi
Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $program_pid $xvfb 2>/dev/null || true' EXIT
sleep 1
env -i PATH="$PATH" DISPLAY=":$display" HOME="$dir/home" XDG_CONFIG_HOME="$dir/cfg" XDG_DATA_HOME="$dir/data" \
    XDG_RUNTIME_DIR="$dir/run" "$program" >"$dir/program.log" 2>&1 &
program_pid=$!

# Prints LABEL with the resident set of the program and of it the anonymous part (its own heap), in MB.
memory() {
    awk -v label="$1" '/^Rss:/ { rss = $2 } /^Anonymous:/ { anon = $2 }
        END { printf "%-22s RSS %6.1f MB  anonymous %6.1f MB\n", label, rss / 1024, anon / 1024 }' \
        "/proc/$program_pid/smaps_rollup"
}

sleep 15
memory "after start"
# The sidebar's rows as the window first shows them (1024 × 660, no window manager), top to bottom.
rows="74:DX-Cluster 103:FT8 130:CW 158:Voice 200:Radio-Screen 228:CAT-Connection 256:Network-Check
285:Telemetry 312:CAT-Studio 340:Firmware 382:Logbook 410:Help 46:Station"
for row in $rows; do
    DISPLAY=":$display" xdotool mousemove 70 "${row%%:*}" click 1
    sleep 2
    memory "after ${row#*:}"
done
sleep 15
memory "15 s later"
DISPLAY=":$display" python3 "$here/x_shot.py" "$dir/last-page.png" 2>/dev/null || true
