#!/usr/bin/env bash
# One verdict at the restore and the imports, and a backup's refusal naming the backup, in the running program
# by keys, as heard over the accessibility bus. Over a logbook of one contact (W1AW) it previews and imports a
# backup whose contact K1ABC carries the imported mode "MFSK " and the radio note " G90 " (schema 1, as another
# program or an earlier build could write it), then imports an ADI file of the same contact (MODE "MFSK ",
# MY_RIG " G90 "), which must be skipped as the contact already stored, then previews a backup whose mode is
# "FT8 ". Prints what each Preview and Import button said, the status line and what the logbook file holds,
# and saves the screen after the refusal as DIR/backup-refusal.png. A test tool, not part of the suite:
#
#   tests/tools/atspi-session.sh start DIR
#   [VELMO_PROGRAM=another/build/velmo-varovoz] tests/tools/backup-verdict-over-atspi.sh DIR
#   tests/tools/atspi-session.sh stop DIR
# shellcheck disable=SC2154 # logbook, watcher and window are set by the sourced helpers
set -euo pipefail
dir=${1:?session folder given to atspi-session.sh}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-restart.sh"
stop_program
files="$dir/files"
mkdir -p "$files"
python3 - "$logbook" "$files" <<'EOF'
import json, sys, uuid
logbook, files = sys.argv[1], sys.argv[2]
def contact(call, minute, **extra):
    c = {"callsign": call, "frequencyHz": 14_074_000, "id": str(uuid.uuid4()).upper(), "mode": "FT8",
         "notes": "", "radioModel": "G90", "receivedReport": "-10", "sentReport": "-12",
         "startedAt": f"2024-03-01T14:{minute:02d}:00Z"}
    c.update(extra)
    return c
def write(path, contacts):  # schema 1 carries no checksum: a plain writer will do
    json.dump({"schemaVersion": 1, "contacts": contacts}, open(path, "w"), indent=2)
write(logbook, [contact("W1AW", 1)])
write(f"{files}/mfsk-space.json",
      [contact("K1ABC", 5, mode="Other", originalADIFMode="MFSK ", radioModel=" G90 ")])
write(f"{files}/ft8-space.json", [contact("K2ABC", 6, mode="FT8 ")])
def field(name, value):
    return f"<{name}:{len(value)}>{value}"
with open(f"{files}/mfsk-space.adi", "w") as out:
    out.write("Test log\n" + field("ADIF_VER", "3.1.6") + "<EOH>\n" + field("QSO_DATE", "20240301") +
              field("TIME_ON", "1405") + field("CALL", "K1ABC") + field("FREQ", "14.074") +
              field("MODE", "MFSK ") + field("RST_SENT", "-12") + field("RST_RCVD", "-10") +
              field("MY_RIG", " G90 ") + "<EOR>\n")
EOF
start_program "${VELMO_PROGRAM:-$root/build/velmo-varovoz}"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"

# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
trap 'kill $watcher 2>/dev/null || true' EXIT
# The page's last outcome as the bus tells it: the description of the list of matching contacts, which the
# status line's sentence is.
status_line() {
    /usr/bin/python3 "$here/atspi_focus.py" tree 2>/dev/null |
        sed -n "s/.*filler 'Matching contacts[^']*' | '\(.*\)' showing.*/\1/p" | head -1
}
# With the focus on a Preview button: presses it, chooses FILE in the panel by keys, gives the focus back to
# the window and prints what was heard since the press and the status line.
preview() { # BUTTON FILE
    mark "$1 $(basename "$2")"
    press space
    sleep 1.5
    xdotool type --delay 40 "$2"
    press Return
    sleep 1.5
    xdotool windowfocus "$window"
    sleep 2
    report "$1 $(basename "$2")"
    echo "status line: $(status_line)"
}
logbook_by_keys
tab_to "Preview JSON backup"
preview "Preview JSON backup" "$files/mfsk-space.json"
tab_to "Import reviewed backup"
act "Import reviewed backup" space
echo "stored imported mode: $(grep -o '"originalADIFMode" : "[^"]*"' "$logbook" || echo none)"
echo "stored radio notes: $(grep -o '"radioModel" : "[^"]*"' "$logbook" | tr '\n' ' ')"
tab_to "Preview ADI import" shift+Tab
preview "Preview ADI import" "$files/mfsk-space.adi"
tab_to "Import reviewed contacts"
act "Import reviewed contacts" space
echo "contacts stored: $(grep -c '"callsign"' "$logbook")"
tab_to "Preview JSON backup"
preview "Preview JSON backup" "$files/ft8-space.json"
echo "contacts stored: $(grep -c '"callsign"' "$logbook")"
python3 "$here/x_shot.py" "$dir/backup-refusal.png"
