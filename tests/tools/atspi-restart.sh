# Restarts the session's program over a logbook written for the run, for the scripts that time it over the
# accessibility bus. Sourced after the session's env.sh, with `dir` the session folder.
# shellcheck source=/dev/null
. "$(dirname "${BASH_SOURCE[0]}")/bounded-wait.sh"

# Stops the session's program and waits (30 s at most) until its window has gone; `logbook` is then the file
# it will read (its folder made), for the caller to write.
stop_program() {
    [ -f "$dir/app.pid" ] && kill "$(cat "$dir/app.pid")" 2>/dev/null || true
    window_gone() { ! xdotool search --onlyvisible --name '^Velmo Varovoz$' >/dev/null 2>&1; }
    wait_for 30 "the program's window closing after its stop" window_gone
    logbook="$XDG_DATA_HOME/Velmo Varovoz/logbook-v1.json"
    mkdir -p "$(dirname "$logbook")"
}
# Waits (60 s at most) for the window of the program whose PID is in $dir/app.pid, and sizes it 1600 x 1000;
# `window` is its id. A program that ends meanwhile stops the tool with the end of its log.
wait_for_window() {
    window_shown() {
        alive "$(cat "$dir/app.pid")" || fail "the program ended before its window showed: $(tail -3 "$dir/app.log")"
        window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' 2>/dev/null | head -1) && [ -n "$window" ]
    }
    wait_for 60 "the program's window showing" window_shown
    xdotool windowsize "$window" 1600 1000
}
# Starts PROGRAM (it reads the logbook once, when its window first appears) and waits for its window.
start_program() {
    "$1" >>"$dir/app.log" 2>&1 &
    echo $! >"$dir/app.pid"
    wait_for_window
    sleep 2
}
