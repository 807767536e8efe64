#!/usr/bin/env bash
# Keyboard edges, as heard over the accessibility bus by a listener that runs from before the first key:
# Escape and Ctrl+W close the Settings window (opened from the File menu by keys) and the focus arrives back
# on the main window's control that had it; Edit on the first, a middle and the last contact of a Logbook
# page in the 1600 x 1000 window, each with whether the form's Save changes and Cancel edit buttons lie inside
# the window and every view around them once the form has settled; then a confirmed Remove, by keys, on the
# first, a middle and the last contact of the page, each with where the focus lands (role, name, description,
# in view) and the control then focused. A test tool, not part of the suite; run it on a fresh session:
#
#   tests/tools/atspi-session.sh start DIR && tests/tools/edges-over-atspi.sh DIR
#   tests/tools/atspi-session.sh stop DIR
set -euo pipefail
dir=${1:?session folder given to atspi-session.sh}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-keys.sh"
# shellcheck source=/dev/null
. "$here/file-menu.sh"
trap 'kill $watcher 2>/dev/null || true' EXIT
write_adi "$dir/thirty.adi" 30 E

logbook_by_keys

# The Settings window, from the File menu by keys, closed by each of its keys.
for keys in Escape ctrl+w; do
    open_file_menu
    tab_to "menu item 'Settings…'" Down
    mark "SETTINGS_OPEN_$keys"
    press Return
    sleep 1.5
    report "SETTINGS_OPEN_$keys"
    act "SETTINGS_CLOSE_BY_$keys" "$keys"
    if xdotool search --onlyvisible --name '^Settings$' >/dev/null 2>&1; then
        echo "SETTINGS_CLOSE_BY_$keys: the Settings window is still open"
    else
        echo "SETTINGS_CLOSE_BY_$keys: the Settings window is closed"
    fi
    if report "SETTINGS_CLOSE_BY_$keys" | grep ' FOCUS ' | tail -1 | grep -q "Preview ADI import"; then
        echo "SETTINGS_CLOSE_BY_$keys: the focus is back on Preview ADI import"
    else
        echo "SETTINGS_CLOSE_BY_$keys: the focus is NOT back on Preview ADI import"
    fi
done

import_by_keys "$dir/thirty.adi"

# Newest first: Q9E029 heads the page, Q4E014 is in the middle, Q0E000 is last.
for contact in Q9E029 Q4E014 Q0E000; do
    tab_to "Edit contact $contact"
    act "EDIT $contact" space
    for button in "Save changes" "Cancel edit"; do
        echo "EDIT $contact: $(/usr/bin/python3 "$here/atspi_focus.py" inview "$button")"
    done
    python3 "$here/x_shot.py" "$dir/edit-$contact.png"
    tab_to "push button 'Cancel edit'"
    act "CANCEL $contact" space
done

# Remove, then "Remove contact" in the question, by keys: Q9E029 heads the page, Q4E014 is in its middle and
# Q0E000 is its last.
for contact in Q9E029 Q4E014 Q0E000; do
    tab_to "Remove contact $contact"
    act "REMOVE $contact" space
    tab_to "push button 'Remove contact'"
    mark "CONFIRM REMOVE $contact"
    xdotool key space
    # No window manager: the closed question left the X focus on the root window; the main window, given it
    # back, tells where its focus is.
    sleep 0.5
    xdotool windowfocus "$(xdotool search --onlyvisible --name '^Velmo Varovoz$' | head -1)"
    sleep 3
    report "CONFIRM REMOVE $contact"
    echo "CONFIRM REMOVE $contact: focused now: $(/usr/bin/python3 "$here/atspi_focus.py" focused 2>/dev/null | head -2 | tr '\n' ' ')"
    python3 "$here/x_shot.py" "$dir/remove-$contact.png"
done
echo "screenshots: $dir/edit-*.png $dir/remove-*.png"
