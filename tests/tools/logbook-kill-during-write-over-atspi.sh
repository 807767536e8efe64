#!/usr/bin/env bash
# A Logbook write killed (kill -9) while its temporary stands in the data folder, then a start: the start
# removes what the killed write left. Every fsync, fdatasync and rename slowed to SLOW_MS (3000 unless given;
# slow-disk.sh); Save contact (N0NEW) pressed by keys; the program killed once a temporary beside the logbook
# shows, then started again over the ordinary disk. Prints, for each of RUNS runs (3 unless given), the
# temporaries seen before the kill and those left after the start. A test tool, not part of the suite:
#
#   tests/tools/logbook-kill-during-write-over-atspi.sh DIR [SLOW_MS]     (starts and stops its own session)
# shellcheck disable=SC2154 # dir, slow, logbook and window come from slow-disk-session.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "$@"
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"

temporaries() {
    find "$(dirname "$logbook")" -maxdepth 1 -type f \( -name '.velmo-tmp-*' -o -name 'logbook-v1.json.tmp-*' \)
}
for run in $(seq "${RUNS:-3}"); do
    write_small_logbook "K1ABC" "W1AW"
    if [ "$run" = 1 ]; then start_listening_then_program; else start_program "$dir/slow-program.sh"; fi
    xdotool mousemove 1500 990 click 1
    sleep 0.5
    type_into_add_form "N0NEW$run" 14.074
    tab_to "push button 'Save contact'"
    xdotool key space
    until [ -n "$(temporaries)" ]; do sleep 0.05; done
    before=$(temporaries | wc -l)
    kill -9 "$(program_pid)"
    while xdotool search --onlyvisible --name '^Velmo Varovoz$' >/dev/null 2>&1; do sleep 0.2; done
    start_program "$root/build/velmo-varovoz"
    after=$(temporaries | wc -l)
    echo "run $run: temporaries before the kill $before, after the start $after"
    stop_program
done
