# Keys pressed and focus arrivals heard, for the scripts that drive the running application over the
# accessibility bus. Sourced after the session's env.sh, with `dir` the session folder and `here` this folder.

# Listens into $dir/focus.log from now on; `watcher` is the listener's PID, for the script to stop.
log="$dir/focus.log"
: >"$log"
/usr/bin/python3 "$here/atspi_focus.py" watch "$log" &
watcher=$!
sleep 1.5

press() {
    xdotool key "$@"
    sleep 0.4
}
# Presses a key (Tab unless another is given) until the focus arrives on a control whose line in the log
# matches.
tab_to() {
    for _ in $(seq 80); do
        press "${2:-Tab}"
        tail -1 "$log" | grep -q -- "$1" && return 0
    done
    echo "never reached: $1" >&2
    exit 1
}
# The focus arrivals (and late name changes) since the mark.
mark() { echo "## $*" >>"$log"; }
report() {
    local since
    since=$(sed -n "/^## $1\$/,\$p" "$log" | grep -v '^##' || true)
    echo "$1: $(grep -c ' FOCUS ' <<<"$since" || true) focus arrival(s)"
    [ -z "$since" ] || sed 's/^/    /' <<<"$since"
}
# Presses a key as one action, lets it finish (`settle` seconds, 3 unless set) and prints what it caused.
act() {
    local name=$1
    shift
    mark "$name"
    xdotool key "$@"
    sleep "${settle:-3}"
    report "$name"
}
