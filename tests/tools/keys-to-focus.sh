# Sourced by the bus tools that drive the program by keys and read where the focus lands from the listener's
# log (`$log`, atspi_focus.py told/watch). `pause` is the wait after each key (0.4 s unless set).
mark() { echo "## $*" >>"$log"; }
press() {
    xdotool key "$@"
    sleep "${pause:-0.4}"
}
last_focus() { grep ' FOCUS ' "$log" | tail -1; }
# Presses Tab (or the key given second) until the focus arrives on a control whose line holds $1.
tab_to() {
    for _ in $(seq 120); do
        press "${2:-Tab}"
        last_focus | grep -q -- "$1" && return 0
    done
    echo "$(basename "$0"): the focus never reached a control matching \"$1\" in 120 presses of ${2:-Tab};" \
        "last heard: $(last_focus)" >&2
    exit 1
}
# KEY COUNT times at once, then the focus must arrive on PATTERN (Tab by Tab after, if the count was wrong).
# `key_delay` is the milliseconds between the keys (80 unless set).
keys_to() { # PATTERN KEY COUNT
    local keys=()
    for _ in $(seq "$3"); do keys+=("$2"); done
    xdotool key --delay "${key_delay:-80}" "${keys[@]}"
    for _ in $(seq 60); do
        last_focus | grep -q -- "$1" && return 0
        sleep 0.05
    done
    echo "(counted keys missed: $1)" >&2
    pause=0.15 tab_to "$1" "$2"
}
# To the Logbook page by keys (the last sidebar row but one, the sidebar reached by KEY, Tab unless given), and
# CALL and MHZ typed into its add form.
type_into_add_form() { # CALL MHZ [KEY]
    tab_to "tree 'Pages'" "${3:-Tab}"
    press End Up
    sleep 1
    tab_to "Worked callsign"
    xdotool type --delay 30 "$1"
    tab_to "text 'Frequency in MHz'"
    xdotool type --delay 30 "$2"
}
# After a dialog closed: the X focus back on the window (no window manager: the closed dialog left it on the
# root window), then the focus awaited on PATTERN. `refocus_settle` is the wait before (0.1 s unless set), and
# the focus is looked for `refocus_tries` times (20 unless set) `refocus_step` apart (0.05 s unless set); if it
# never arrives there, the tool stops with a sentence: what follows would be told of another control.
# shellcheck disable=SC2154 # window is atspi-restart.sh's
refocus() { # PATTERN
    sleep "${refocus_settle:-0.1}"
    xdotool windowfocus "$window"
    for _ in $(seq "${refocus_tries:-20}"); do
        last_focus | grep -q -- "$1" && return 0
        sleep "${refocus_step:-0.05}"
    done
    echo "$(basename "$0"): the focus did not come back to a control matching \"$1\" once the window had the X" \
        "focus again; last heard: $(last_focus)" >&2
    exit 1
}
