#!/usr/bin/env bash
# Another program rewrites the logbook a line at a time (SECONDS_PER_LINE apart, 0.3 unless given, as
# `{ while read line; do echo "$line"; sleep S; done < other.json; } > logbook-v1.json` does, adding G4XYZ)
# while Save contact (N0NEW) is pressed by keys, 2 s into the rewrite; then again with the file emptied and
# left so for 5 s before the loop writes it back. With a listener on the bus from before the start
# (atspi_focus.py told). Prints, per round, the sentences heard after the press and the calls in the file once
# the loop ended and 8 s passed: a contact told "Saved" must be in the file, a refusal must say why. A test
# tool, not part of the suite:
#
#   tests/tools/logbook-over-line-writer-over-atspi.sh DIR [SECONDS_PER_LINE]   (its own session in DIR)
# shellcheck disable=SC2154 # dir, log and logbook come from slow-disk-session.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
apart=${2:-0.3}
# shellcheck disable=SC2034 # for slow-disk.sh: no delay, only the session
SLOW_BY=strace-syncs
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "${1:?a folder}" 0
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
write_small_logbook K1ABC W1AW
cp "$logbook" "$dir/mine.json"
write_small_logbook K1ABC W1AW G4XYZ
cp "$logbook" "$dir/other.json"
cp "$dir/mine.json" "$logbook"
touch -d '-1 hour' "$logbook"
start_listening_then_program
calls() { python3 -c 'import json,sys; print(", ".join(c["callsign"] for c in json.load(open(sys.argv[1]))["contacts"]))' "$logbook" 2>&1 | tail -1; }
round() { # NAME CALL EMPTY_FIRST
    xdotool mousemove 1500 990 click 1
    sleep 0.5
    type_into_add_form "$2" 14.074
    tab_to "push button 'Save contact'"
    (
        if [ "$3" = yes ]; then : >"$logbook"; sleep 5; fi
        { while IFS= read -r line || [ -n "$line" ]; do echo "$line"; sleep "$apart"; done <"$dir/other.json"; } >"$logbook"
    ) &
    local loop=$!
    sleep 2
    mark "PRESS $1"
    xdotool key space
    wait "$loop"
    sleep 8
    mark "END $1"
    echo "$1: heard after the press:"
    sed -n "/^## PRESS $1/,/^## END $1/p" "$log" | grep -E " (NAME|DESC) '" |
        grep -E "contact|Could not|could not|changed|another program" | cut -c1-230 | sed 's/^/    /' || true
    echo "    the file's calls once the loop ended and 8 s passed: $(calls)"
    if sed -n "/^## PRESS $1/,/^## END $1/p" "$log" | grep -q "Saved contact"; then
        calls | grep -qw "$2" && echo "    told saved, and in the file" || echo "    TOLD SAVED BUT NOT IN THE FILE"
    fi
}
round "while written" N0NEW no
# back to the sidebar for the next round
round "over an emptied file" N0TWO yes
python3 "$here/x_shot.py" "$dir/after.png"
