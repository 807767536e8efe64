#!/usr/bin/env bash
# Verification tool, not part of the suite: is each outcome of a chosen file's save on a full disk sent once?
# With a listener on the bus from before the start (atspi_focus.py told), the Logbook's Save JSON backup… and
# Export Unicode ADX…, by keys, each into a 256-KB tmpfs filled to the last byte: "Saving … to …" and the
# refusal land one after the other. Prints, per press, what the listener read of each object as it took each
# event, and per sentence the events, objects and texts read unchanged (the same text told again). It checks
# its preconditions (root, for the mount; the folder full; each refusal heard) and says when one failed.
# Display DISPLAY_NUMBER (a free one unless set).
#
#   tests/tools/logbook-full-disk-saves-over-atspi.sh DIR
# shellcheck disable=SC2154,SC2317 # dir, slow, log and window come from slow-disk-session.sh; the waits call the checks
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ "$(id -u)" -eq 0 ] || { echo "$(basename "$0"): needs root, to mount the full file system" >&2; exit 1; }
# shellcheck disable=SC2034 # for slow-disk.sh: no delay, only the session
SLOW_BY=strace-syncs
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "${1:?a folder}" 0
full="$dir/full"
mkdir -p "$full"
mount -t tmpfs -o size=256k tmpfs "$full"
trap 'kill ${listener:-} 2>/dev/null || true; "$here/atspi-session.sh" stop "$dir"; sleep 1; umount "$full" 2>/dev/null || true' EXIT
dd if=/dev/zero of="$full/fill" bs=4k 2>/dev/null || true
head -c 100000 /dev/zero >>"$full/fill" 2>/dev/null || true
[ "$(df --output=avail -B1 "$full" | tail -1 | tr -d ' ')" -eq 0 ] || fail "the folder $full is not full"
write_small_logbook K1ABC DL/AB1CD W1AW
start_listening_then_program
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
xdotool mousemove 1500 990 click 1
sleep 0.5
tab_to "tree 'Pages'"
press End Up
sleep 1

# PRESS NAME BUTTON PANEL FILE REFUSAL: the button's press, the panel answered with FILE in the full folder.
save_into_full() {
    local name=$1 button=$2 title=$3 file=$4 refusal=$5
    tab_to "push button '$button"
    mark "PRESS $name"
    xdotool key space
    panel_open() { xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; }
    wait_for 30 "the $title panel opening" panel_open
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 5 "$full/$file"
    xdotool key Return
    refocus "push button '$button"
    refused() { sed -n "/^## PRESS $name/,\$p" "$log" | grep -qF "$refusal"; }
    wait_for 30 "the refusal \"$refusal\" heard" refused
    sleep 2
    mark "END $name"
}
report() { # NAME SENTENCE...
    local name=$1 sentence events
    shift
    echo "$name: heard (time, kind, text read, object):"
    sed -n "/^## PRESS $name/,/^## END $name/p" "$log" | grep -E " (NAME|DESC) '" | cut -c1-200 | sed 's/^/    /'
    for sentence in "$@"; do
        events=$(sed -n "/^## PRESS $name/,/^## END $name/p" "$log" | grep -E " (NAME|DESC) '" |
            grep -F -- "$sentence" || true)
        printf '    %-46s %2d event(s), %2d object(s), %2d unchanged\n' "$sentence" \
            "$(grep -c . <<<"$events" || true)" \
            "$(awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^\/org\//) { print $i; break } }' <<<"$events" |
                sort -u | grep -c . || true)" "$(grep -c ' unchanged' <<<"$events" || true)"
    done
}
save_into_full backup "Save JSON backup" "Save JSON backup" backup.json "Could not save JSON backup"
save_into_full adx "Export Unicode ADX" "Export ADX" log.adx "Could not save ADX export"
# Quit as the operator does.
xdotool key ctrl+q
gone() { ! alive "$(cat "$dir/app.pid")"; }
wait_for 60 "the program's end after Quit" gone
report backup "Saving the JSON backup to" "Could not save JSON backup"
report adx "Saving the ADX export to" "Could not save ADX export"
echo "in the full folder: $(find "$full" -mindepth 1 -printf '%f ' | sed 's/ $//')"
