#!/usr/bin/env bash
# Runs build/tests/app/told_by_toolkit (tests/tools/told_by_toolkit.cpp) under a listener on the
# accessibility bus (atspi_focus.py told) and prints what it heard again unchanged: what Qt 6.4 makes any
# program's controls tell twice, and what is left of it through the application's once-per-turn filter
# (told_by_toolkit --once-per-turn). A test tool, not part of the suite:
#
#   tests/tools/told-by-toolkit-over-atspi.sh DIR     (starts and stops its own session in DIR)
set -euo pipefail
dir=${1:?a folder for the session}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# Bare Qt, then through the application's once-per-turn filter, each in a session of its own (a listener
# keeps what each object path said, and a new process reuses the paths).
for run in toolkit once-per-turn; do
    session="$dir/$run"
    mkdir -p "$session"
    log="$session/told.log"
    : >"$log"
    ATSPI_TOLD="$log" "$here/atspi-session.sh" start "$session" "${DISPLAY_NUMBER:-}" >/dev/null
    (
        trap '"$here/atspi-session.sh" stop "$session"' EXIT
        # shellcheck source=/dev/null
        . "$session/env.sh"
        # The session's own program goes; only the small one is heard from here on.
        kill "$(cat "$session/app.pid")"
        rm -f "$session/app.pid"
        sleep 2
        echo "## TOOLKIT" >>"$log"
        flag=()
        [ "$run" = toolkit ] || flag=(--once-per-turn)
        "$root/build/tests/app/told_by_toolkit" "${flag[@]}" >"$session/toolkit.log" 2>&1
        sleep 1
    )
    echo "$run:"
    sed -n '/^## TOOLKIT/,$p' "$log" | grep -E "^ *[0-9.]+ (NAME|DESC)" | grep -v "'Line [0-9]*'" | head -40
    echo "heard again unchanged: $(sed -n '/^## TOOLKIT/,$p' "$log" | grep -cE ' unchanged( |$)' || true)"
done
