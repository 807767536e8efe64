#!/usr/bin/env bash
# Verification tool, not part of the suite: are two outcomes landing together both heard, in order, each once?
# Every fsync, fdatasync and rename takes SLOW_MS (3000 unless given; slow-disk.sh, strace). With a listener on
# the bus from before the start (atspi_focus.py told), PRE0 is saved first; then Save preset PRE1 (Return in
# the name field) and, within that save's write, Import presets… of a file of 5 MB (refused for its size): the
# save's sentence and the import's refusal land one after the other. Prints what the listener heard from the
# presses on (the texts it read of each object as it took each event), whether each sentence came once per
# object and in order, how often the unchanged row of PRE0 was told again, and the stored presets. It checks
# its preconditions (the import chosen while the save's write still ran; PRE0 and PRE1 stored) and says when
# one failed. Display DISPLAY_NUMBER (a free one unless set).
#
#   tests/tools/preset-save-then-import-over-atspi.sh DIR [SLOW_MS]
# shellcheck disable=SC2154,SC2317 # dir, slow, log and window come from slow-disk-session.sh; the waits call the checks
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck disable=SC2034 # for slow-disk.sh
SLOW_BY=${SLOW_BY:-strace}
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "${1:?a folder}" "${2:-3000}"
big="$dir/presets-5MB.json"
head -c $((5 * 1024 * 1024)) /dev/zero | tr '\0' ' ' >"$big"
settings="$XDG_CONFIG_HOME/Velmo Varovoz/user-defaults.ini"
stored() { grep -o 'name\\":\\"[A-Z0-9 ]*' "$settings" 2>/dev/null | sed 's/name\\":\\"//' | paste -sd, -; }
start_listening_then_program
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
xdotool mousemove 1500 990 click 1
sleep 0.5
tab_to "text 'Preset name'"
saved="Saved for G90. Nothing was sent to the radio."
refused="Preset archive exceeds 64 KB. No data was changed."
# A preset whose row stays as it is through what follows.
xdotool type --delay 20 "PRE0"
xdotool key Return
pre0() { case ",$(stored)," in *,PRE0,*) return 0 ;; esac; return 1; }
wait_for $((slow * 8 / 1000 + 30)) "PRE0 stored" pre0
sleep $((slow * 3 / 1000 + 2))

mark "PRESSES"
xdotool type --delay 20 "PRE1"
xdotool key Return
pressed "Save preset PRE1 (Return)"
pause=0.15 tab_to "push button 'Import presets"
xdotool key space
panel_open() { xdotool search --onlyvisible --name '^Import presets$' >/dev/null 2>&1; }
wait_for 20 "the Import presets panel opening" panel_open
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 5 "$big"
xdotool key Return
pressed "Import presets… of 5 MB chosen"
chosen=$(awk 'END { print $1 }' "$dir/presses")
refocus "push button 'Import"
# Both outcomes told: the save's write (three slowed calls at least) and then the import.
for _ in $(seq $((slow * 6 / 100 + 100))); do grep -qF "$refused" "$log" && break; sleep 0.1; done
sleep 3
mark "END"
# Quit as the operator does, and let the slowed disk finish what the quit writes.
xdotool key ctrl+q
gone() { ! alive "$(cat "$dir/app.pid")"; }
wait_for $((slow * 12 / 1000 + 30)) "the program's end after Quit" gone

echo "slowed: every fsync, fdatasync and rename ${slow} ms; load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "presses (seconds since the listener began):"
sed 's/^/    /' "$dir/presses"
first_told=$(sed -n '/^## PRESSES/,$p' "$log" | grep -E " (NAME|DESC) '" | grep -F -e "$saved" -e "$refused" |
    awk 'NR == 1 { print $1 }')
echo "heard from the presses on (names and descriptions of outcomes, focus arrivals):"
sed -n '/^## PRESSES/,/^## END/p' "$log" | grep -vE '^##' |
    grep -E " FOCUS |(NAME|DESC) '.*(Saved|Preset archive|Could|Imported|The preset)" | cut -c1-230 | sed 's/^/    /'
echo "each sentence: events that carried it, objects, told unchanged"
for sentence in "$saved" "$refused"; do
    events=$(sed -n '/^## PRESSES/,/^## END/p' "$log" | grep -E " (NAME|DESC) '" | grep -F -- "$sentence" || true)
    printf '    %-52s %2d event(s), %2d object(s), %2d unchanged\n' "$sentence" "$(grep -c . <<<"$events" || true)" \
        "$(awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^\/org\//) { print $i; break } }' <<<"$events" | sort -u | grep -c . || true)" "$(grep -c ' unchanged' <<<"$events" || true)"
done
# In order: on every object that told both, the save's sentence comes first.
order=ok
while read -r line; do
    case "$line" in *"$refused"*"$saved"*) order=WRONG ;; esac
done < <(sed -n '/^## PRESSES/,/^## END/p' "$log" | grep -E " (NAME|DESC) '")
echo "both in one text in the save's order where they are joined: $order"
echo "events naming PRE0 (its row unchanged) from the presses on: $(sed -n '/^## PRESSES/,/^## END/p' "$log" |
    grep -c "PRE0" || true)"
echo "stored: [$(stored)]"
status=0
if [ -z "$first_told" ] || awk -v c="$chosen" -v t="$first_told" 'BEGIN { exit !(c > t) }'; then
    echo "PRECONDITION FAILED: the import was chosen at $chosen s, after the first outcome was heard (${first_told:-never}):" \
        "the save's write had ended; nothing above shows two outcomes landing together" >&2
    status=1
fi
case ",$(stored)," in *,PRE0,PRE1,*) ;; *) echo "PRECONDITION FAILED: PRE0 and PRE1 were not stored" >&2; status=1 ;; esac
exit $status
