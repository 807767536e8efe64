#!/usr/bin/env bash
# The Logbook's edit form over a slow disk, as a screen reader on the bus hears it: every fsync, fdatasync
# and rename made to take SLOW_MS (3000 unless given; slow-disk.sh), a listener (atspi_focus.py told) from
# before the program starts, over three contacts.
#  1. Edit W1AW by keys, its received report typed over with -05, Save changes, then " XTRA" typed at the end
#     of its notes while the save runs: the form must stay open with it, Save tell its outcome once, the file
#     hold -05 without XTRA; Save changes again, and the file holds XTRA too.
#  2. Edit K1ABC by keys, its sent report set to +07 through the accessibility interface (EditableText, as
#     dictation and voice control set text), Save changes by keys: the file must hold +07.
# Prints what was heard and what the file holds after each step. A test tool, not part of the suite:
#
#   tests/tools/edit-form-over-atspi.sh DIR [SLOW_MS]     (starts and stops its own session in DIR)
#
# SHOT=FILE saves a screenshot of the form kept open with the text typed during its save and the outcome.
# shellcheck disable=SC2154 # dir, slow, log, logbook and window come from slow-disk-session.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$here/slow-disk-session.sh" "$@"

write_small_logbook "K1ABC" "W1AW" "G4XYZ"

start_listening_then_program

# shellcheck source=/dev/null
. "$here/keys-to-focus.sh"
stored() { # CALLSIGN FIELD
    python3 -c 'import json, sys
c = [c for c in json.load(open(sys.argv[1]))["contacts"] if c["callsign"] == sys.argv[2]][0]
print(repr(c[sys.argv[3]]))' "$logbook" "$1" "$2"
}
heard() { # STEP: the outcome sentences and texts heard since the step's mark
    sed -n "/^## $1\$/,\$p" "$log" | grep -E " (NAME|DESC) '" | grep -E "contact locally|could not|Saving|XTRA" |
        sed 's/^/    /' || true
}

xdotool mousemove 1500 990 click 1
sleep 0.5
tab_to "tree 'Pages'"
press End Up
sleep 1

# 1. Text typed during the save.
tab_to "Edit contact W1AW"
press space
sleep 1
tab_to "Report received"
press ctrl+a
xdotool type --delay 30 -- "-05"
tab_to "push button 'Save changes'"
mark "SAVE 1"
xdotool key space
sleep 0.3
tab_to "Edit contact notes" shift+Tab
press ctrl+End
xdotool type --delay 60 " XTRA"
mark "TYPED"
sleep $((slow * 3 / 1000 + 4))
[ -z "${SHOT:-}" ] || python3 "$here/x_shot.py" "$SHOT"
echo "1. Save changes with -05, \" XTRA\" typed into the notes during its save (${slow}-ms syncs):"
# The precondition of step 1: the typing ended before the save's outcome was heard, so it fell within the save.
typed_within=$(sed -n '/^## SAVE 1$/,$p' "$log" | awk '
    /^## TYPED$/ { print "yes"; exit }
    / (NAME|DESC) / && /Updated contact locally|could not/ { print "no"; exit }')
if [ "$typed_within" = yes ]; then
    echo "    typed within the save: yes"
else
    echo "    typed within the save: NO (the save's outcome came before the typing ended): step 1 shows nothing" \
        "of text typed during a save"
fi
heard "SAVE 1"
echo "    'Updated contact locally.' told $(sed -n '/^## SAVE 1$/,$p' "$log" | grep -E " (NAME|DESC) '" |
    grep -c "Updated contact locally" || true) time(s), on $(sed -n '/^## SAVE 1$/,$p' "$log" |
    grep -E " (NAME|DESC) 'Updated contact locally" | awk '{print $NF}' | sort -u | tr '\n' ' ')"
echo "    the form still open: $(/usr/bin/python3 "$here/atspi_focus.py" tree | grep -c "text 'Edit contact notes'" || true) notes field(s) shown"
echo "    the notes shown: $(/usr/bin/python3 - <<'EOF'
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
Atspi.set_timeout(20000, 20000)  # a busy program answers late, not never
import pyatspi
desktop = pyatspi.Registry.getDesktop(0)
def walk(a):
    yield a
    for i in range(a.childCount):
        c = a.getChildAtIndex(i)
        if c is not None:
            yield from walk(c)
for i in range(desktop.childCount):
    app = desktop.getChildAtIndex(i)
    if app is None or "velmo" not in (app.name or "").lower():
        continue
    for acc in walk(app):
        if acc.name == "Edit contact notes":
            t = acc.queryText()
            print(repr(t.getText(0, t.characterCount)))
EOF
)"
echo "    the file: W1AW received $(stored W1AW receivedReport), notes $(stored W1AW notes)"
tab_to "push button 'Save changes'"
mark "SAVE 2"
xdotool key space
sleep $((slow * 3 / 1000 + 4))
echo "   Save changes again:"
heard "SAVE 2"
echo "    the file: W1AW received $(stored W1AW receivedReport), notes $(stored W1AW notes)"

# 2. A field set through the accessibility interface.
tab_to "Edit contact K1ABC"
press space
sleep 1
echo "2. K1ABC's sent report set to +07 through EditableText, then Save changes by keys:"
/usr/bin/python3 - <<'EOF'
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi
Atspi.set_timeout(20000, 20000)  # a busy program answers late, not never
import pyatspi
desktop = pyatspi.Registry.getDesktop(0)
def walk(a):
    yield a
    for i in range(a.childCount):
        c = a.getChildAtIndex(i)
        if c is not None:
            yield from walk(c)
def in_k1abc(acc):
    up = acc.parent
    while up is not None and up.getRole() != pyatspi.ROLE_APPLICATION:
        if (up.name or "").startswith("Contact K1ABC"):
            return True
        up = up.parent
    return False
for i in range(desktop.childCount):
    app = desktop.getChildAtIndex(i)
    if app is None or "velmo" not in (app.name or "").lower():
        continue
    for acc in walk(app):
        if acc.name == "Report sent (optional)" and in_k1abc(acc):
            done = acc.queryEditableText().setTextContents("+07")
            t = acc.queryText()
            print(f"    setTextContents: {done}; the field shows {t.getText(0, t.characterCount)!r}")
EOF
tab_to "push button 'Save changes'"
mark "SAVE 3"
xdotool key space
sleep $((slow * 3 / 1000 + 4))
heard "SAVE 3"
echo "    the file: K1ABC sent $(stored K1ABC sentReport)"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
# A run whose typing missed the save shows nothing of step 1: it fails, whatever the file holds.
[ "$typed_within" = yes ]
