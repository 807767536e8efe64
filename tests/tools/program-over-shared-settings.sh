# Sourced by the tools that start programs one after another over one settings folder, $top/cfg: each in a
# session folder of its own below $top, its window focused, the keys' helpers loaded. Sets current (the
# session stopped on exit) and dir; stop_program also stops $watcher when one runs. Needs $here and $top.
start_program() { # session folder name
    current="$top/$1"
    mkdir -p "$current"
    ln -sfn "$top/cfg" "$current/cfg"
    "$here/atspi-session.sh" start "$current" "${DISPLAY_NUMBER:-}" >/dev/null
    dir=$current
    # shellcheck source=/dev/null
    . "$current/env.sh"
    # shellcheck source=/dev/null
    . "$here/atspi-keys.sh"
    window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' | head -1)
    xdotool windowfocus --sync "$window"
    sleep 1
}
stop_program() {
    kill "${watcher:-}" 2>/dev/null || true
    "$here/atspi-session.sh" stop "$current"
    current=
    sleep 1
}
