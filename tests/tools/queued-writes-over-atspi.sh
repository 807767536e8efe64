#!/usr/bin/env bash
# The Logbook's own writes queued behind a slow disk, by keys, as a screen reader on the bus hears them: every
# fsync, fdatasync and rename made to take SLOW_MS (3000 unless given; slow-disk.sh), a listener
# (atspi_focus.py told) from before the program starts, over five contacts. Remove K1ABC and Remove DL/AB1CD
# confirmed, Save contact (N0NEW) and Save changes (W1AW's sent report to +05) pressed as close together as
# keys allow, all during the first write. Prints each press's time, the outcome sentences heard in the order
# they came with the objects that told them, the rows that said "Removing…", and the file after: what it
# holds against what the four actions make of it. A test tool, not part of the suite:
#
#   tests/tools/queued-writes-over-atspi.sh DIR [SLOW_MS]     (starts and stops its own session in DIR)
#
# SHOT=FILE saves a screenshot of the rows while the second removal waits behind the first. SLOW_BY picks how
# the disk is slowed (slow-disk.sh). VERIFY=1 (queued-writes-strace-faults-over-atspi.sh): only the two removals
# and Save contact, that one over the bus, with `atspi_focus.py answers` timing the bus meanwhile; no SHOT.
# shellcheck disable=SC2154 # dir, slow, log, logbook and window come from slow-disk-session.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "$@"

# Five contacts, newest first on the page: JA1AAA, G4XYZ, W1AW, DL/AB1CD, K1ABC.
write_small_logbook "K1ABC" "DL/AB1CD" "W1AW" "G4XYZ" "JA1AAA"
cp "$logbook" "$dir/before.json"

start_listening_then_program

# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"

xdotool mousemove 1500 990 click 1
sleep 0.5
type_into_add_form N0NEW 14.074
tab_to "Remove contact K1ABC"
mark "READY"
if [ -n "${VERIFY:-}" ]; then
    /usr/bin/python3 "$here/atspi_focus.py" answers 10 >"$dir/answers.txt" 2>&1 &
    answering=$!
fi

# Each decisive key is timed; the steps between are counted keys sent at once (keys_to), checked by the focus heard.
press_four() {
    pause=0.3 press space # the confirmation opens
    xdotool key space
    pressed "Remove K1ABC (confirmed)"
    refocus "Remove contact K1ABC"
    # The focus stays on K1ABC's Remove while it waits; its Edit is off meanwhile, so DL/AB1CD's Remove is one back.
    keys_to "Remove contact DL/AB1CD" shift+Tab 1
    pause=0.3 press space
    xdotool key space
    pressed "Remove DL/AB1CD (confirmed)"
    refocus "Remove contact DL/AB1CD"
    [ -z "${SHOT:-}" ] || python3 "$here/x_shot.py" "$SHOT"
    # Past K1ABC's row (its Edit off), the sidebar, the page and the add form's seven fields; Tab walks the QSO
    # time's five sections before it leaves it.
    keys_to "push button 'Save contact'" Tab 15
    xdotool key space
    pressed "Save contact N0NEW"
    # Past the clear button, the filters and file buttons (15), JA1AAA's and G4XYZ's rows.
    keys_to "Edit contact W1AW" Tab 20
    pause=0.3 press space
    keys_to "Report sent" Tab 8
    xdotool key ctrl+a
    xdotool type --delay 20 "+05"
    keys_to "push button 'Save changes'" Tab 4
    xdotool key space
    pressed "Save changes W1AW"
}
# The three presses as fast as keys allow: the second Remove is one Shift+Tab back (Edit of a row whose
# removal waits is off); Save contact is pressed over the bus (its action, as a screen reader's press) by a
# helper that found the button beforehand.
press_three() {
    mkfifo "$dir/go"
    /usr/bin/python3 - "$here" "$dir/go" >"$dir/press.out" 2>&1 <<'PYEOF' &
import sys, time
sys.path.insert(0, sys.argv[1])
import atspi_focus, pyatspi
app = atspi_focus.application()
button = next(a for a, _ in atspi_focus.walk(app) if a.getRoleName() == "push button" and a.name == "Save contact")
print("FOUND", flush=True)
open(sys.argv[2]).readline()
at = time.time()
button.queryAction().doAction(0)
print(f"PRESSED {at:.3f} took {time.time() - at:.3f}", flush=True)
PYEOF
    local presser=$!
    wait_for 30 "the presser finding Save contact" grep -q FOUND "$dir/press.out"
    xdotool key space
    sleep 0.4
    xdotool key space
    pressed "Remove K1ABC (confirmed)"
    sleep 0.1
    xdotool windowfocus "$window"
    sleep 0.15
    xdotool key shift+Tab
    sleep 0.15
    xdotool key space
    sleep 0.4
    xdotool key space
    pressed "Remove DL/AB1CD (confirmed)"
    sleep 0.1
    xdotool windowfocus "$window"
    echo go >"$dir/go"
    pressed "Save contact N0NEW (over the bus)"
    wait $presser || true
    cat "$dir/press.out"
}
if [ -n "${VERIFY:-}" ]; then
    press_three
    last_action="Save contact"
    actions=three
else
    press_four
    last_action="Save changes"
    actions=four
fi
sleep $((slow * 16 / 1000 + 8))
mark "END"
sleep 1
if [ -n "${VERIFY:-}" ]; then
    wait "$answering" || true
    echo "bus during the writes (10 s from READY): $(cat "$dir/answers.txt")"
    echo "listener lines between READY and END: $(sed -n '/^## READY/,/^## END/p' "$log" | grep -vc '^##')"
fi

echo "slowed: every fsync, fdatasync and rename ${slow} ms; load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "presses (seconds since the listener began):"
sed 's/^/    /' "$dir/presses"
echo "gaps between presses: $(awk 'NR>1{printf "%.2f s  ", $1-p} {p=$1}' "$dir/presses")"
echo "outcome sentences heard (time, event, object), in order:"
grep -E "NAME|DESC" "$log" | grep -E "Removed contact|Saved contact|Updated contact|could not be|not found|Removing" |
    sed 's/^/    /'
echo "each outcome sentence: events heard, objects that told it"
for sentence in "Removed contact from the local logbook." "Saved contact locally." "Updated contact locally." \
    "could not be saved" "Removing…"; do
    events=$(grep -E " (NAME|DESC) '" "$log" | grep -F -- "$sentence" || true)
    printf '    %-42s %2d event(s), %2d object(s), %2d told unchanged\n' "$sentence" \
        "$(grep -c . <<<"$events" || true)" "$(awk '{for (i=1;i<=NF;i++) if ($i ~ /^\/org\//) print $i}' <<<"$events" | sort -u | grep -c . || true)" \
        "$(grep -c ' unchanged' <<<"$events" || true)"
done
# The precondition of everything below: all four presses made while the first write was still under way, so
# that the three later ones queued behind it. Its end is when its outcome was first heard.
first_told=$(grep -E " (NAME|DESC) '" "$log" | grep -E "Removed contact|Saved contact|Updated contact|could not be" |
    awk 'NR==1{print $1}')
last_press=$(awk 'END{print $1}' "$dir/presses")
if [ -n "$first_told" ] && awk -v p="$last_press" -v t="$first_told" 'BEGIN{exit !(p < t)}'; then
    within=yes
    echo "presses within the first write: yes (last press at $last_press s, its outcome heard at $first_told s)"
else
    within=no
    echo "presses within the first write: NO (last press at $last_press s, its outcome heard at ${first_told:-never} s):" \
        "the writes did not queue, nothing below shows the queue"
fi
echo "focus arrivals after the last press:"
sed -n "/^## PRESS $last_action/,\$p" "$log" | grep ' FOCUS ' | sed 's/^/    /' || echo "    none"
echo "the file after:"
python3 - "$dir/before.json" "$logbook" "$within" "$actions" <<'EOF'
import json, sys
before = {c["callsign"]: c for c in json.load(open(sys.argv[1]))["contacts"]}
after = {c["callsign"]: c for c in json.load(open(sys.argv[2]))["contacts"]}
want = {k: v for k, v in before.items() if k not in ("K1ABC", "DL/AB1CD")}
if sys.argv[4] == "four":
    want["W1AW"] = dict(want["W1AW"], sentReport="+05")
print("    callsigns:", ", ".join(sorted(after)))
ok = set(after) == set(want) | {"N0NEW"}
for call, contact in want.items():
    if call in after and any(after[call].get(k) != v for k, v in contact.items()):
        ok = False
        print(f"    {call} differs: {[(k, after[call].get(k), v) for k, v in contact.items() if after[call].get(k) != v]}")
new = after.get("N0NEW")
print(f"    N0NEW: {new and (new['frequencyHz'], new['mode'])}")
exact = ok and new and new["frequencyHz"] == 14_074_000
if sys.argv[3] != "yes":
    print(f"    exactly the result of the {sys.argv[4]} actions:", "yes" if exact else "NO",
          "(not judged: the presses did not fall within one write)")
else:
    print(f"    exactly the result of the {sys.argv[4]} actions:", "yes" if exact else "NO")
EOF
# A run whose presses missed the write shows nothing of the queue: it fails, however the file came out.
[ "$within" = yes ]
