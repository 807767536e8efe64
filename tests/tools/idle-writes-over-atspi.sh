#!/usr/bin/env bash
# Does the program left alone write to the disk? It starts under `strace -f -tt -y -e trace=%file,write,%desc`
# over a settings file and a logbook of its own, with a client on the accessibility bus (LISTENER=reads: one
# that reads every object it is told about, `atspi_focus.py watch --reads`; LISTENER=none, the default: none
# that reads), and nothing is pressed for IDLE seconds (120 unless given) after its window shows. Prints every
# call that changes the disk (a write to a file, an open for writing, a rename, a removal, a new folder, a
# truncation, a sync), split into those before the window showed and those while idle, and the two files'
# checksums before and after. A test tool, not part of the suite:
#
#   tests/tools/idle-writes-over-atspi.sh DIR [IDLE]   (its own session in DIR; display DISPLAY_NUMBER or a free one)
set -euo pipefail
dir=${1:?a folder for the session}
idle=${2:-120}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
command -v strace >/dev/null || fail "needs strace"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
PROGRAM=none "$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
trap 'kill ${listener:-} 2>/dev/null || true; "$here/atspi-session.sh" stop "$dir"' EXIT
# shellcheck source=/dev/null
. "$dir/env.sh"
settings="$XDG_CONFIG_HOME/Velmo Varovoz/user-defaults.ini"
logbook="$XDG_DATA_HOME/Velmo Varovoz/logbook-v1.json"
mkdir -p "$(dirname "$settings")" "$(dirname "$logbook")"
writer="$root/build/tests/common/velmo_settings_writer"
if [ -x "$writer" ]; then
    "$writer" "$settings" set digitalOwnCall K1OLD
    "$writer" "$settings" preset-add G90 Stored 14.074
else
    echo "(no $writer: the program starts over no settings file)"
fi
python3 - "$logbook" <<'PY'
import json, sys
contacts = [{"callsign": c, "frequencyHz": 14_074_000 + i, "id": f"00000000-0000-0000-0000-00000000000{i}",
             "mode": "FT8", "notes": "", "radioModel": "G90", "receivedReport": "-10", "sentReport": "-12",
             "startedAt": f"2024-05-0{i + 1}T12:00:00Z"} for i, c in enumerate(["K1ABC", "W1AW"])]
json.dump({"schemaVersion": 1, "contacts": contacts}, open(sys.argv[1], "w"), indent=2)
PY
touch -d '-1 hour' "$settings" "$logbook"
sums() { sha256sum "$settings" "$logbook" 2>&1 | sed 's/^/    /'; }
sums >"$dir/sums.before"

case "${LISTENER:-none}" in
reads)
    /usr/bin/python3 "$here/atspi_focus.py" watch "$dir/watch.log" --reads 2>"$dir/listener.err" &
    listener=$!
    ;;
none) ;;
*) fail "LISTENER is reads or none, not ${LISTENER}" ;;
esac
trace="$dir/strace.log"
strace -f -tt -y -o "$trace" -e trace=%file,write,%desc "$root/build/velmo-varovoz" >"$dir/app.log" 2>&1 &
echo $! >"$dir/app.pid"
# shellcheck source=/dev/null
. "$here/atspi-restart.sh"
wait_for_window
shown=$(date +%H:%M:%S.%N | cut -c1-15)
echo "window shown at $shown; idle for $idle s, nothing pressed (listener: ${LISTENER:-none})"
sleep "$idle"
ended=$(date +%H:%M:%S.%N | cut -c1-15)
sums >"$dir/sums.after"
"$here/atspi-session.sh" stop "$dir"
trap - EXIT
[ -z "${listener:-}" ] || kill "$listener" 2>/dev/null || true

# The calls that change the disk: writes to files (not sockets, pipes, event counters, terminals), opens for
# writing or creating, renames, removals, new folders, truncations, syncs. -y names each descriptor.
changes() {
    grep -E ' (write|pwrite64|writev|pwritev2?)\(' "$trace" | grep -E '\([0-9]+</' |
        grep -vE '\([0-9]+</(dev|proc|sys)/' || true
    grep -E ' (open|openat|creat)\(' "$trace" | grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC' |
        grep -vE '"/dev/|"/proc/|"/sys/' || true
    grep -E ' (rename|renameat2?|unlink|unlinkat|rmdir|mkdir|mkdirat|truncate|ftruncate|fsync|fdatasync|link|symlink|linkat)\(' "$trace" |
        grep -vE '<(socket|pipe|anon_inode|/dev/)' || true
}
changes | sort -k2 >"$dir/changes.log"
echo "calls that change the disk before the window showed ($shown): $(awk -v t="$shown" '$2 < t' "$dir/changes.log" | grep -c . || true)"
awk -v t="$shown" '$2 < t' "$dir/changes.log" | cut -c1-220 | sed 's/^/    /' | head -20
echo "calls that change the disk while idle ($shown to $ended): $(awk -v a="$shown" -v b="$ended" '$2 >= a && $2 <= b' "$dir/changes.log" | grep -c . || true)"
awk -v a="$shown" -v b="$ended" '$2 >= a && $2 <= b' "$dir/changes.log" | cut -c1-220 | sed 's/^/    /' | head -40
echo "the files before:"; cat "$dir/sums.before"
echo "the files after:"; cat "$dir/sums.after"
cmp -s <(awk '{print $1}' "$dir/sums.before") <(awk '{print $1}' "$dir/sums.after") &&
    echo "both files unchanged" || echo "A FILE CHANGED"
