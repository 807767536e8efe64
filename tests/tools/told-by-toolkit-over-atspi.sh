#!/usr/bin/env bash
# Runs build/tests/app/told_by_toolkit (tests/tools/told_by_toolkit.cpp) under a listener on the
# accessibility bus (atspi_focus.py told) and prints what it heard again unchanged: what Qt 6.4 makes any
# program's controls tell twice. A test tool, not part of the suite:
#
#   tests/tools/told-by-toolkit-over-atspi.sh DIR     (starts and stops its own session in DIR)
set -euo pipefail
dir=${1:?a folder for the session}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
mkdir -p "$dir"
log="$dir/told.log"
: >"$log"
ATSPI_TOLD="$log" "$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-59}" >/dev/null
trap '"$here/atspi-session.sh" stop "$dir"' EXIT
# shellcheck source=/dev/null
. "$dir/env.sh"
# The session's own program goes; only the small one is heard from here on.
kill "$(cat "$dir/app.pid")"
rm -f "$dir/app.pid"
sleep 2
echo "## TOOLKIT" >>"$log"
"$root/build/tests/app/told_by_toolkit" >"$dir/toolkit.log" 2>&1
sleep 1
sed -n '/^## TOOLKIT/,$p' "$log" | grep -E "^ *[0-9.]+ (NAME|DESC)" | grep -v "'Line [0-9]*'" | head -40
echo "heard again unchanged: $(sed -n '/^## TOOLKIT/,$p' "$log" | grep -cE ' unchanged( |$)' || true)"
