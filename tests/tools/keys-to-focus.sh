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
    echo "never reached: $1" >&2
    exit 1
}
