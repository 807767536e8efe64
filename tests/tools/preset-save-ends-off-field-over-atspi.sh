#!/usr/bin/env bash
# Verification tool, not part of the suite: does a preset save that ends after the focus left the preset name
# field reach a screen reader? strace delays fsync/fdatasync by SLOW_MS (1200) on entry. Save preset A
# (Return, told), then Save preset B and Tab at once to the next control; then an empty-name Return (refused),
# Save preset C and Tab at once. Prints every event heard after each step. Display DISPLAY_NUMBER (a free one unless set).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck disable=SC2034 # for slow-disk.sh
SLOW_BY=strace-syncs
. "$here/slow-disk-session.sh" "${1:?a folder}" "${2:-1200}"
start_listening_then_program
. "$here/keys-to-focus.sh"
xdotool mousemove 1500 990 click 1
sleep 0.5
tab_to "text 'Preset name'"
show() { sed -n "/^## $1/,\$p" "$log" | grep -vE "^##" | grep -E "FOCUS|DESC|NAME '(Saved|Could|Enter)" | cut -c1-170 | sed 's/^/    /'; }
mark "STEP A"; xdotool type --delay 20 "A"; xdotool key Return; sleep 6
echo "A: Return, stay on the field:"; show "STEP A"
mark "STEP B"; xdotool key ctrl+a; xdotool type --delay 20 "B"; xdotool key Return Tab; sleep 6
echo "B: Return then Tab at once (the status line already says the saved sentence):"; show "STEP B"
xdotool key shift+Tab; sleep 1
mark "STEP E"; xdotool key ctrl+a BackSpace Return; sleep 2
echo "empty name, Return:"; show "STEP E"
mark "STEP C"; xdotool type --delay 20 "C"; xdotool key Return Tab; sleep 6
echo "C: Return then Tab at once (the status line said the refusal):"; show "STEP C"
echo "presets stored:"; grep -o 'name\\":\\"[A-Z]*' "$XDG_CONFIG_HOME/Velmo Varovoz/user-defaults.ini" | sed 's/^/    /'
