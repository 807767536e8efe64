#!/usr/bin/env bash
# Starts the program as a screen reader meets it: a virtual X server, a private session bus with the
# accessibility bus and its registry, and the application with accessibility on, in a private home. A test
# tool, not part of the suite; drive the window with xdotool and listen with tests/tools/atspi_focus.py.
#
#   tests/tools/atspi-session.sh start DIR [DISPLAY_NUMBER]   writes DIR/env.sh (source it) and DIR/*.pid
#   tests/tools/atspi-session.sh stop DIR                     stops what start started, by its PIDs
#
# With ATSPI_TOLD=LOG set, start runs `atspi_focus.py told LOG` before the application: a listener there
# from before the start, as a screen reader is.
# Needs xvfb, dbus, at-spi2-core, python3-pyatspi, xdotool (Debian packages). With no window manager, a
# closed dialog leaves the X focus on the root window: `xdotool windowfocus <window>` gives it back, as a
# window manager would, and the window then tells where its focus is.
set -euo pipefail
command=${1:-}
dir=${2:-}
[ -n "$command" ] && [ -n "$dir" ] || { sed -n '2,15p' "$0"; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)

case "$command" in
start)
    display=${3:-57}
    mkdir -p "$dir/home" "$dir/cfg" "$dir/data" "$dir/run"
    chmod 700 "$dir/run"
    Xvfb ":$display" -screen 0 1600x1000x24 >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$dir/dbus.out"
    bus=$(sed -n 1p "$dir/dbus.out")
    sed -n 2p "$dir/dbus.out" >"$dir/dbus.pid"
    cat >"$dir/env.sh" <<ENV
export DBUS_SESSION_BUS_ADDRESS='$bus'
export DISPLAY=:$display
export XDG_RUNTIME_DIR='$dir/run'
export HOME='$dir/home' XDG_CONFIG_HOME='$dir/cfg' XDG_DATA_HOME='$dir/data'
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
ENV
    # shellcheck source=/dev/null
    . "$dir/env.sh"
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/atspi.log" 2>&1 &
    echo $! >"$dir/atspi.pid"
    until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >/dev/null 2>&1; do sleep 0.2; done
    /usr/libexec/at-spi2-registryd --use-gnome-session=false >"$dir/registry.log" 2>&1 &
    echo $! >"$dir/registry.pid"
    sleep 1
    if [ -n "${ATSPI_TOLD:-}" ]; then
        /usr/bin/python3 "$root/tests/tools/atspi_focus.py" told "$ATSPI_TOLD" 2>"$dir/listener.err" &
        echo $! >"$dir/listener.pid"
        until grep -q WATCHING "$ATSPI_TOLD" 2>/dev/null; do sleep 0.2; done
    fi
    "$root/build/velmo-varovoz" >"$dir/app.log" 2>&1 &
    echo $! >"$dir/app.pid"
    until window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' 2>/dev/null | head -1) && [ -n "$window" ]; do
        sleep 0.2
    done
    xdotool windowsize "$window" 1600 1000
    echo "window $window; source $dir/env.sh"
    ;;
stop)
    for name in app listener registry atspi dbus xvfb; do
        [ -f "$dir/$name.pid" ] && kill "$(cat "$dir/$name.pid")" 2>/dev/null || true
        rm -f "$dir/$name.pid"
    done
    ;;
*)
    sed -n '2,15p' "$0"
    exit 2
    ;;
esac
