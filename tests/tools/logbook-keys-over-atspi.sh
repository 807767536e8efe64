#!/usr/bin/env bash
# The Logbook by keys alone, as heard over the accessibility bus: an ADI import of five contacts, three
# edits opened and cancelled (each heard in its contact?), an edit saved, a removal confirmed. Prints the focus arrivals each action caused (one each is right) and saves
# screenshots after the edit and the removal. A test tool, not part of the suite; run it on a fresh session:
#
#   tests/tools/atspi-session.sh start DIR && tests/tools/logbook-keys-over-atspi.sh DIR
#   tests/tools/atspi-session.sh stop DIR
set -euo pipefail
dir=${1:?session folder given to atspi-session.sh}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$dir/env.sh"
window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' | head -1)

adi() { printf '<%s:%d>%s' "$1" "${#2}" "$2"; }
{
    echo "Test log"
    adi ADIF_VER 3.1.6
    echo "<EOH>"
    for contact in Q3TST1:1101 Q3TST2:1102 Q3TST3:1103 Q4TST1:1201 Q4TST2:1202; do
        adi CALL "${contact%%:*}"
        adi QSO_DATE 20240502
        adi TIME_ON "${contact##*:}"
        adi FREQ 7.074
        adi MODE FT8
        echo "<EOR>"
    done
} >"$dir/five.adi"

# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
trap 'kill $watcher 2>/dev/null || true' EXIT

logbook_by_keys
settle=3 import_by_keys "$dir/five.adi"
# Edit, Cancel edit, Edit of the next contact, three times, heard by a listener that has run since before
# the first: each Edit's field must be heard in its own contact's group.
for contact in Q3TST3 Q3TST2 Q3TST1; do
    tab_to "Edit contact $contact"
    act "EDIT $contact" space
    if report "EDIT $contact" | grep ' FOCUS ' | tail -1 | grep -q "in [a-z ]* 'Contact $contact at"; then
        echo "EDIT $contact: the form is heard in contact $contact"
    else
        echo "EDIT $contact: the form is NOT heard in contact $contact"
    fi
    [ "$contact" = Q3TST2 ] && python3 "$here/x_shot.py" "$dir/edit-form-in-the-second-contact.png"
    tab_to "Cancel edit"
    act "CANCEL $contact" space
done
tab_to "Edit contact Q4TST1"
act EDIT space
tab_to "Report received"
xdotool type --delay 40 "59"
tab_to "Save changes"
act SAVE space
python3 "$here/x_shot.py" "$dir/after-save.png"
tab_to "Remove contact Q4TST1"
act REMOVE space
act CONFIRM space
mark WINDOW
xdotool windowfocus "$window"
sleep 1.5
report WINDOW
python3 "$here/x_shot.py" "$dir/after-remove.png"
echo "screenshots: $dir/edit-form-in-the-second-contact.png, $dir/after-save.png, $dir/after-remove.png"
