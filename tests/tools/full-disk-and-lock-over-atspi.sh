#!/usr/bin/env bash
# Verification tool, not part of the suite: (1) the program's config and data folders each on a 1-MB tmpfs
# filled to the last byte, then Save preset (Return in the name field) and Save contact: the sentences heard
# (atspi_focus.py told, from before the program) and the files' checksums before and after; (2) the tmpfs
# emptied, the settings lock "<settings file>.write-lock" held by `flock` for HOLD seconds (10), Save preset:
# the sentences heard with their times, and the settings file after. As root (mount).
#   tests/tools/full-disk-and-lock-over-atspi.sh DIR   (display DISPLAY_NUMBER, a free one unless set)
set -euo pipefail
dir=${1:?a folder}
hold=${HOLD:-10}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"
root=$(cd "$here/../.." && pwd)
mkdir -p "$dir"
"$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null
. "$dir/env.sh"
. "$here/atspi-restart.sh"
cleanup() {
    kill ${listener:-} ${holder:-} 2>/dev/null || true
    "$here/atspi-session.sh" stop "$dir"
    sleep 1
    umount "$dir/cfg" 2>/dev/null || true
    umount "$dir/data" 2>/dev/null || true
}
trap cleanup EXIT
stop_program
settings="$XDG_CONFIG_HOME/Velmo Varovoz/user-defaults.ini"
cp "$settings" "$dir/settings.keep" 2>/dev/null || true
mount -t tmpfs -o size=1M tmpfs "$dir/cfg"
mount -t tmpfs -o size=1M tmpfs "$dir/data"
mkdir -p "$XDG_CONFIG_HOME/Velmo Varovoz" "$XDG_DATA_HOME/Velmo Varovoz"
[ -f "$dir/settings.keep" ] && cp "$dir/settings.keep" "$settings"
logbook="$XDG_DATA_HOME/Velmo Varovoz/logbook-v1.json"
python3 - "$logbook" <<'PY'
import json, sys, uuid
calls = ["K1ABC", "W1AW", "JA1AAA"]
contacts = [{"callsign": c, "frequencyHz": 14_074_000 + i, "id": str(uuid.uuid4()).upper(), "mode": "FT8",
             "notes": f"note {i}", "radioModel": "G90", "receivedReport": "-10", "sentReport": "-12",
             "startedAt": f"2024-05-0{i + 1}T12:00:00Z"} for i, c in enumerate(calls)]
json.dump({"schemaVersion": 1, "contacts": contacts}, open(sys.argv[1], "w"), indent=2)
PY
log="$dir/told.log"; : >"$log"
/usr/bin/python3 "$here/atspi_focus.py" told "$log" 2>"$dir/listener.err" &
listener=$!
wait_for 20 "the listener's start" grep -q WATCHING "$log"
began=$(sed -n 's/.*WATCHING since //p' "$log")
now() { awk -v at="$(date +%s.%N)" -v began="$began" 'BEGIN { printf "%.3f", at - began }'; }
start_program "$root/build/velmo-varovoz"
. "$here/keys-to-focus.sh"
sums() { ls -la "$XDG_CONFIG_HOME/Velmo Varovoz" "$XDG_DATA_HOME/Velmo Varovoz" | sed 's/^/    /'; sha256sum "$settings" "$logbook" 2>&1 | sed 's/^/    /' || true; }
fulltext() { # the whole texts of the shown objects whose name or description holds $1
    /usr/bin/python3 - "$here" "$1" <<'PYEOF' || true
import sys
sys.path.insert(0, sys.argv[1])
import atspi_focus
seen = set()
for acc, _ in atspi_focus.walk(atspi_focus.application()):
    try:
        for kind, text in (("name", acc.name or ""), ("description", acc.description or "")):
            if sys.argv[2] in text and (kind, text, acc.getRoleName()) not in seen:
                seen.add((kind, text, acc.getRoleName()))
                print(f"    full {kind} of {acc.getRoleName()}: {text}")
    except Exception:
        pass
PYEOF
}
heard() { sed -n "/^## $1/,\$p" "$log" | grep -E " (NAME|DESC) '" | grep -v "^##" | grep -vE "FOCUS" | sed 's/^/    /' | head -${2:-30}; }

# a settings file to keep: one preset saved on the roomy disk first
xdotool mousemove 1500 990 click 1
sleep 0.5
tab_to "text 'Preset name'"
xdotool type --delay 20 "KEEP"
xdotool key Return
sleep 3
echo "== 1. full disk"
echo "files before the fill:"; sums
cp "$settings" "$dir/settings.before" 2>/dev/null || echo "    (no settings file yet)"
cp "$logbook" "$dir/logbook.before"
dd if=/dev/zero of="$dir/cfg/fill" bs=4k 2>/dev/null || true
dd if=/dev/zero of="$dir/data/fill" bs=4k 2>/dev/null || true
# the last bytes too
head -c 100000 /dev/zero >>"$dir/cfg/fill" 2>/dev/null || true
head -c 100000 /dev/zero >>"$dir/data/fill" 2>/dev/null || true
df -B1 "$dir/cfg" "$dir/data" | sed 's/^/    /'
xdotool key ctrl+a
xdotool type --delay 20 "FULL"
mark "PRESS Save preset FULL at $(now)"
xdotool key Return
sleep 6
echo "heard after Save preset (full disk):"; heard "PRESS Save preset FULL"; fulltext "Could not"
/usr/bin/python3 "$here/atspi_focus.py" focused 2>&1 | head -3 | sed "s/^/    focused: /" || true
type_into_add_form N0NEW 14.074 shift+Tab
tab_to "push button 'Save contact'"
mark "PRESS Save contact N0NEW at $(now)"
xdotool key space
sleep 6
echo "heard after Save contact (full disk):"; heard "PRESS Save contact"; fulltext "ould not"
echo "files after:"; sums
cmp "$settings" "$dir/settings.before" && echo "    settings unchanged" || echo "    SETTINGS CHANGED"
cmp "$logbook" "$dir/logbook.before" && echo "    logbook unchanged" || echo "    LOGBOOK CHANGED"
ls -la "$XDG_CONFIG_HOME/Velmo Varovoz" "$XDG_DATA_HOME/Velmo Varovoz" | grep -v "^total" >/dev/null
[ -n "${SHOT1:-}" ] && python3 "$here/x_shot.py" "$SHOT1" || true

echo "== 2. lock held"
rm -f "$dir/cfg/fill" "$dir/data/fill"
cp "$settings" "$dir/settings.before2" 2>/dev/null || true
# back to the Station page, its preset name field
tab_to "tree 'Pages'" shift+Tab
press Home
sleep 1
tab_to "text 'Preset name'"
xdotool key ctrl+a
xdotool type --delay 20 "LOCKED"
flock "$settings.write-lock" sleep "$hold" &
holder=$!
sleep 0.5
echo "lock held from $(now) s for $hold s (flock pid $holder)"
mark "PRESS Save preset LOCKED at $(now)"
xdotool key Return
sleep 3
echo "heard within 3 s of the press (lock held):"; heard "PRESS Save preset LOCKED"
sleep $((hold + 5))
echo "heard after Save preset (lock held), with times:"; heard "PRESS Save preset LOCKED"; fulltext "program"; fulltext "lock"
echo "settings file after:"
cmp "$settings" "$dir/settings.before2" && echo "    settings unchanged" || { echo "    SETTINGS CHANGED:"; diff "$dir/settings.before2" "$settings" | cut -c1-300; }
grep -o 'LOCKED' "$settings" | head -2 | sed 's/^/    found: /' || echo "    no LOCKED in file"
[ -n "${SHOT2:-}" ] && python3 "$here/x_shot.py" "$SHOT2" || true
