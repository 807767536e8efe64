#!/usr/bin/env bash
# The running program and a shell loop that writes the settings file a line at a time, as
# `{ while read line; do echo "$line"; sleep S; done < backup.ini; } > user-defaults.ini` does:
#   1. the program idles over a file holding the CAT read lock while the loop rewrites it ROUNDS times; after
#      each round the file is compared with the loop's bytes;
#   2. a second program is started in the middle of such a loop (0.5 s per line over a file padded with 80
#      keys that sort before the lock's, so the loop runs about 45 s): its CAT Connection page is screenshot
#      and Identify radio tried by keys against the simulated radio on /dev/ttyUSB0;
#   3. a program started over a file emptied just now, which the loop then writes back without a lock: the CAT
#      Connection page is screenshot before and after.
# Prints what the radio received. A test tool, not part of the suite. As root (the radio's pty is bound over
# /dev/ttyUSB0 in a mount namespace of its own):
#
#   bash scripts/build.sh civ_radio_simulator velmo_settings_writer velmo-varovoz &&
#       tests/tools/idle-over-line-writer.sh DIR [ROUNDS] [SECONDS_PER_LINE]
set -euo pipefail
dir=${1:?a folder for the session}
rounds=${2:-5}
apart=${3:-0.2}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
root=$(cd "$here/../.." && pwd)
if [ -z "${VELMO_IN_NAMESPACE:-}" ]; then
    mkdir -p "$dir"
    [ -e /dev/ttyUSB0 ] || { touch /dev/ttyUSB0 && made=1; }
    status=0
    VELMO_IN_NAMESPACE=1 unshare -m --propagation private "$0" "$@" || status=$?
    [ -z "${made:-}" ] || rm -f /dev/ttyUSB0
    exit $status
fi
dir=$(cd "$dir" && pwd)
writer="$root/build/tests/common/velmo_settings_writer"
ini="$dir/cfg/Velmo Varovoz/user-defaults.ini"

"$root/build/tests/cat/civ_radio_simulator" >"$dir/radio.log" 2>&1 &
radio=$!
wait_for 30 "the simulated radio's port" grep -q '^port ' "$dir/radio.log"
mount --bind "$(sed -n 's/^port //p' "$dir/radio.log")" /dev/ttyUSB0

# The loop's bytes: the operator's settings with the lock, and the same without it.
mkdir -p "$dir/cfg/Velmo Varovoz" "$dir/unlocked"
for file in "$ini" "$dir/unlocked/user-defaults.ini"; do
    "$writer" "$file" set digitalOwnCall K1OLD
    "$writer" "$file" set digitalOwnGrid FN42
    "$writer" "$file" preset-add G90 JA 7.074
    "$writer" "$file" connection G90 port /dev/ttyUSB0
done
"$writer" "$ini" lock G90 /dev/ttyUSB0
cp "$ini" "$dir/backup.ini"
# A longer file for the loop a program starts in the middle of: the lock's lines come last.
cp "$ini" "$dir/padded.ini"
for n in $(seq -w 80); do "$writer" "$dir/padded.ini" set "aPad$n" "value $n"; done
cp "$dir/unlocked/user-defaults.ini" "$dir/backup-unlocked.ini"
rm -f "$dir/cfg/Velmo Varovoz/"*.write-lock
# Old enough that the program takes the file at once.
touch -d '-1 hour' "$ini"

line_loop() { # source seconds-per-line
    { while IFS= read -r line; do echo "$line"; sleep "$2"; done <"$1"; } >"$ini"
}
compare() { # expected
    if cmp -s "$ini" "$1"; then echo "the file is the loop's, byte for byte"; else echo "THE FILE DIFFERS"; fi
}
top=$dir
current=
trap 'kill $radio ${watcher:-} 2>/dev/null || true; [ -z "$current" ] || "$here/atspi-session.sh" stop "$current"' EXIT
# shellcheck source=/dev/null
. "$here/program-over-shared-settings.sh"
# Starts a program in session folder $1 over the one settings file and shows its CAT Connection page.
program() {
    start_program "$1"
    tab_to "tree 'Pages'"
    tab_to "'CAT Connection'" Down
    sleep 1.5
}
shot() { python3 "$here/x_shot.py" "$top/$1.png"; echo "screenshot $1.png"; }

echo "== 1. idle over the file while the loop rewrites it, $rounds rounds at $apart s per line"
program idle
shot idle-before-loop
for round in $(seq "$rounds"); do
    line_loop "$top/backup.ini" "$apart"
    sleep 3
    echo "round $round: $(compare "$top/backup.ini")"
done
shot idle-after-loops
stop_program

echo "== 2. a program started in the middle of a loop at 0.5 s per line"
touch -d '-1 hour' "$ini"
line_loop "$top/padded.ini" 0.5 &
loop=$!
sleep 4
program started-mid-loop
echo "CAT Connection page shown with $(wc -l <"$ini") of $(wc -l <"$top/padded.ini") lines written"
shot started-mid-loop
reach() {
    for _ in $(seq 40); do
        press Tab
        tail -1 "$log" | grep -q -- "$1" && return 0
    done
    echo "not reachable by Tab: $1"
    return 1
}
if reach "check box 'Opening my CAT port"; then press space; fi
if reach "push button 'Identify radio'"; then settle=2 act IDENTIFY space; fi
echo "Identify radio tried with $(wc -l <"$ini") lines written"
wait "$loop"
sleep 3
shot started-mid-loop-after
echo "after the loop: $(compare "$top/padded.ini")"
stop_program

echo "== 3. started over a file emptied just now, written back without a lock"
: >"$ini"
program over-empty
shot over-empty
line_loop "$top/backup-unlocked.ini" "$apart"
sleep 4
shot over-empty-written-back
echo "after the loop: $(compare "$top/backup-unlocked.ini")"
stop_program

echo "the radio received:"
sed -n 's/^query/    query/p' "$top/radio.log" || true
echo "(end of what the radio received)"
