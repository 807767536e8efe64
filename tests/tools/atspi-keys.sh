# Keys pressed and focus arrivals heard, for the scripts that drive the running application over the
# accessibility bus. Sourced after the session's env.sh, with `dir` the session folder and `here` this folder.

# shellcheck source=/dev/null
. "$here/bounded-wait.sh"

# Listens into $dir/focus.log from now on, once the listener says it listens (20 s at most); `watcher` is the
# listener's PID, for the script to stop.
log="$dir/focus.log"
: >"$log"
: >"$log.events"
/usr/bin/python3 "$here/atspi_focus.py" watch "$log" 2>"$dir/watch.err" &
watcher=$!
listening() {
    alive "$watcher" || fail "the listener ended: $(tail -2 "$dir/watch.err")"
    grep -q WATCHING "$log"
}
wait_for 20 "the listener's start" listening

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
    fail "the focus never reached a control matching \"$1\" in 80 presses of ${2:-Tab}; last heard: $(tail -1 "$log")"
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
# Writes an ADI log of COUNT FT8 contacts on 7.074 MHz, one a minute from 2024-05-02 00:00 UTC, called
# Q<i mod 10><LETTER><i in three digits>.
write_adi() {
    local file=$1 count=$2 letter=$3 i
    field() { printf '<%s:%d>%s' "$1" "${#2}" "$2"; }
    {
        echo "Test log"
        field ADIF_VER 3.1.6
        echo "<EOH>"
        for i in $(seq 0 $((count - 1))); do
            field CALL "Q$((i % 10))$letter$(printf '%03d' "$i")"
            field QSO_DATE 20240502
            field TIME_ON "$(printf '%02d%02d' $((i / 60)) $((i % 60)))"
            field FREQ 7.074
            field MODE FT8
            echo "<EOR>"
        done
    } >"$file"
}
# From the window's first click to the Logbook page by keys: the last sidebar row but one, then its
# "Preview ADI import" button.
logbook_by_keys() {
    xdotool mousemove 1500 950 click 1
    sleep 0.5
    tab_to "tree 'Pages'"
    press End Up
    sleep 1
    tab_to "Preview ADI import"
}
# With the focus on "Preview ADI import": chooses FILE in the panel by keys and imports it as one action
# named IMPORT, given `settle` seconds (5 unless set).
import_by_keys() {
    local window
    window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' | head -1)
    press space
    sleep 1.5
    xdotool type --delay 40 "$(dirname "$1")/"
    sleep 0.5
    xdotool type --delay 40 "$(basename "$1")"
    press Return
    sleep 1.5
    xdotool windowfocus "$window" # no window manager: the closed panel left the X focus on the root window
    sleep 1
    tab_to "Import reviewed contacts"
    settle=${settle:-5} act IMPORT space
}
# For the tools that act while another program holds its rewrite paused for PAUSE_MS: whether the action came
# AT seconds in, within the pause, as `within` (yes or no), told with the action's NAME and what a run outside
# the pause fails to SHOW.
# shellcheck disable=SC2034 # within is the calling tool's
within_pause() { # AT PAUSE_MS WHAT NAME SHOW
    if [ "$(echo "$1 < $2 / 1000" | bc -l)" = 1 ]; then
        within=yes
        echo "$3 within the pause: yes"
    else
        within=no
        echo "$3 within the pause: NO ($4 $1 s in, the pause $(($2 / 1000)) s):" \
            "nothing below shows $5 during a rewrite"
    fi
}
