# Restarts the session's program over a logbook written for the run, for the scripts that time it over the
# accessibility bus. Sourced after the session's env.sh, with `dir` the session folder.

# Stops the session's program and waits until its window has gone; `logbook` is then the file it will read
# (its folder made), for the caller to write.
stop_program() {
    [ -f "$dir/app.pid" ] && kill "$(cat "$dir/app.pid")" 2>/dev/null || true
    while xdotool search --onlyvisible --name '^Velmo Varovoz$' >/dev/null 2>&1; do sleep 0.2; done
    logbook="$XDG_DATA_HOME/Velmo Varovoz/logbook-v1.json"
    mkdir -p "$(dirname "$logbook")"
}
# Starts PROGRAM (it reads the logbook once, when its window first appears) and waits for its window, sized
# 1600 x 1000; `window` is its id.
start_program() {
    "$1" >>"$dir/app.log" 2>&1 &
    echo $! >"$dir/app.pid"
    until window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' 2>/dev/null | head -1) && [ -n "$window" ]; do
        sleep 0.2
    done
    xdotool windowsize "$window" 1600 1000
    sleep 2
}
