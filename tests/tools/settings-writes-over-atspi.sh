#!/usr/bin/env bash
# Settings writes pressed and chosen behind a slow disk, by keys, as a screen reader on the bus hears them:
# every fsync, fdatasync and rename made to take SLOW_MS (3000 unless given; slow-disk.sh), a listener
# (atspi_focus.py told) from before the program starts. First, two Save preset presses (Return in the name
# field) half a second apart, during the first write: the outcome sentences heard, with the objects that
# told them, and the presets in the settings file after. Then a preset save followed by two CAT Connection
# choices (Serial speed 38400, Response wait 5 seconds) while it writes, and SIGTERM: the program's exit
# status and what the settings file holds after. A test tool, not part of the suite:
#
#   tests/tools/settings-writes-over-atspi.sh DIR [SLOW_MS]     (starts and stops its own session in DIR)
#
# SHOT=FILE saves a screenshot once both presses were told. SLOW_BY picks how the disk is slowed (slow-disk.sh).
# VERIFY=1 (settings-writes-strace-faults-over-atspi.sh): a third press, `atspi_focus.py answers` timing the bus
# during the writes, and the waiting sentences among those printed.
# shellcheck disable=SC2154 # dir, slow, log, logbook and window come from slow-disk-session.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "$@"
settings="$XDG_CONFIG_HOME/Velmo Varovoz/user-defaults.ini"

start_listening_then_program
# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
# shellcheck disable=SC2034 # read by keys_to (keys-to-focus.sh)
key_delay=60
presets() { # the preset names stored for G90, in order
    python3 - "$settings" <<'PY'
import json, re, sys
try:
    text = open(sys.argv[1], encoding="utf-8").read()
except OSError:
    print("    (no settings file)"); sys.exit()
for line in text.splitlines():
    if line.startswith("velmoFrequencyPresets") or "Presets" in line.split("=")[0]:
        print("   ", line.split("=")[0], "=", line.split("=", 1)[1][:300])
PY
}

# The Station page is the first: its preset name field by keys.
xdotool mousemove 1500 990 click 1
sleep 0.5
tab_to "text 'Preset name'"
mark "READY"
if [ -n "${VERIFY:-}" ]; then
    /usr/bin/python3 "$here/atspi_focus.py" answers 12 >"$dir/answers.txt" 2>&1 &
    answering=$!
fi
# Short names, so the second press comes about half a second after the first also on a loaded machine.
xdotool type --delay 20 "FT8"
xdotool key Return
pressed "Return: Save preset FT8"
sleep 0.3
xdotool key --delay 20 ctrl+a F T 4 Return
pressed "Return: Save preset FT4"
if [ -n "${VERIFY:-}" ]; then
    sleep 0.3
    xdotool key --delay 20 ctrl+a J T 9 Return
    pressed "Return: Save preset JT9"
fi
sleep $((slow * 8 / 1000 + 6))
mark "TOLD"
sentences="Saved for|Could not|Enter a"
if [ -n "${VERIFY:-}" ]; then
    wait "$answering" || true
    echo "bus during the writes (12 s from READY): $(cat "$dir/answers.txt")"
    echo "listener lines between READY and TOLD: $(sed -n '/^## READY/,/^## TOLD/p' "$log" | grep -vc '^##')"
    sentences="$sentences|[Ss]aving|[Ww]ait|disk|still"
fi
[ -z "${SHOT:-}" ] || python3 "$here/x_shot.py" "$SHOT"

echo "slowed: every fsync, fdatasync and rename ${slow} ms; load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "presses (seconds since the listener began):"
sed 's/^/    /' "$dir/presses"
echo "outcome sentences heard after the presses (time, event, object), in order:"
sed -n '/^## READY/,/^## TOLD/p' "$log" | grep -E " (NAME|DESC) '" | grep -E "$sentences" |
    sed 's/^/    /' || true
echo "presets in the settings file after:"
presets

# A preset save, then two CAT Connection choices while it writes, then SIGTERM.
mark "QUIT RUN"
xdotool key ctrl+a
xdotool type --delay 20 "DX"
xdotool key Return
pressed "Return: Save preset DX"
# Past the frequency field, the three buttons and the two presets' two buttons each (the third is not
# shown before its write ends).
keys_to "tree 'Pages'" Tab 9
# CAT Connection is the sixth row from the end.
xdotool key --delay 60 End Up Up Up Up Up Up
for _ in $(seq 40); do
    last_focus | grep -q "table cell 'CAT Connection'" && break
    sleep 0.05
done
# The page's frame, Refresh, four fields, the suggestion button, then the speed picker.
keys_to "combo box '19200 baud'" Tab 8
xdotool key Down
pressed "Serial speed: Down (38400)"
keys_to "combo box '2 seconds'" Tab 1
xdotool key Down Down
pressed "Response wait: Down Down (5 seconds)"
sleep 0.3
program=$(cat "$dir/app.pid")
kill -TERM "$(program_pid)"
pressed "SIGTERM"
status=0
wait "$program" || status=$?
ended=$(now)
echo "after SIGTERM at $(tail -1 "$dir/presses" | cut -d' ' -f1) s, the program ended at $ended s with status $status"
echo "presses of the quit run:"
sed -n '/Save preset DX/,$p' "$dir/presses" | sed 's/^/    /'
echo "the preset save's sentence heard in the quit run (time, event, object):"
sed -n '/^## PRESS Return: Save preset DX/,$p' "$log" | grep -E " (NAME|DESC) 'Saved for" | sed 's/^/    /' || true
echo "the settings file after:"
presets
python3 - "$settings" <<'PY'
import json, sys
text = open(sys.argv[1], encoding="utf-8").read()
for line in text.splitlines():
    if line.startswith("velmoConnectionSettings.v1="):
        value = line.split("=", 1)[1]
        print("    velmoConnectionSettings.v1 =", value[:400])
PY
