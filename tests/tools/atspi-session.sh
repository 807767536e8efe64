#!/usr/bin/env bash
# Starts the program as a screen reader meets it: a virtual X server, a private session bus with the
# accessibility bus and its registry, and the application with accessibility on, in a private home. A test
# tool, not part of the suite; drive the window with xdotool and listen with tests/tools/atspi_focus.py.
#
#   tests/tools/atspi-session.sh start DIR [DISPLAY_NUMBER]   writes DIR/env.sh (source it) and DIR/*.pid
#   tests/tools/atspi-session.sh stop DIR                     stops what start started, by its PIDs
#
# Everything the session starts lives in DIR: its folders are set before its first process, so the session
# bus and every service it starts (the accessibility bus launcher among them) inherit them, and start fails
# with a sentence if the accessibility bus ends anywhere else. With no DISPLAY_NUMBER the X server takes a
# free display. PROGRAM (this build's unless set) is the application started; PROGRAM=none starts none, for a
# tool that starts it itself. With ATSPI_TOLD=LOG set, start
# runs `atspi_focus.py told LOG` before the application: a listener there from before the start, as a
# screen reader is. Needs xvfb, dbus, at-spi2-core, python3-pyatspi, xdotool (Debian packages). With no
# window manager, a closed dialog leaves the X focus on the root window: `xdotool windowfocus <window>` gives
# it back, as a window manager would, and the window then tells where its focus is.
set -euo pipefail
command=${1:-}
dir=${2:-}
[ -n "$command" ] && [ -n "$dir" ] || { sed -n '2,20p' "$0"; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# shellcheck source=/dev/null
. "$here/bounded-wait.sh"

case "$command" in
start)
    display=${3:-}
    program=${PROGRAM:-$root/build/velmo-varovoz}
    [ "$program" = none ] || [ -x "$program" ] ||
        fail "no program at $program: build it first (scripts/build.sh velmo-varovoz)"
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    for name in app listener registry atspi dbus xvfb; do
        [ ! -f "$dir/$name.pid" ] || ! alive "$(cat "$dir/$name.pid")" ||
            fail "a session still runs in $dir ($name.pid): stop it first"
    done
    # A start that fails half-way stops what it had started.
    trap 'status=$?; [ "$status" -eq 0 ] || "$0" stop "$dir"' EXIT
    mkdir -p "$dir/home" "$dir/cfg" "$dir/data" "$dir/cache" "$dir/run"
    chmod 700 "$dir/run"
    # The bus's own socket goes in DIR/run: its path must fit a socket address (107 bytes).
    [ ${#dir} -le 70 ] ||
        fail "the session folder's path is too long for a bus socket (${#dir} characters, 70 at most): $dir"
    # The session's folders before its first process: the buses and what they start inherit them.
    unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS SESSION_MANAGER
    export XDG_RUNTIME_DIR="$dir/run" HOME="$dir/home" XDG_CONFIG_HOME="$dir/cfg" XDG_DATA_HOME="$dir/data"
    export XDG_CACHE_HOME="$dir/cache"

    rm -f "$dir/display"
    if [ -n "$display" ]; then
        [ ! -e "/tmp/.X11-unix/X$display" ] ||
            fail "display :$display is taken by another X server (/tmp/.X11-unix/X$display):" \
                "give another number, or none"
        Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >"$dir/xvfb.log" 2>&1 &
        echo $! >"$dir/xvfb.pid"
        x_up() { alive "$(cat "$dir/xvfb.pid")" || fail "the X server on :$display ended: $(tail -2 "$dir/xvfb.log")"
            [ -e "/tmp/.X11-unix/X$display" ]; }
    else
        Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
        echo $! >"$dir/xvfb.pid"
        x_up() { alive "$(cat "$dir/xvfb.pid")" || fail "the X server ended: $(tail -2 "$dir/xvfb.log")"
            [ -s "$dir/display" ]; }
    fi
    wait_for 20 "the X server's start" x_up
    display=${display:-$(tr -d '\n' <"$dir/display")}
    export DISPLAY=":$display"

    dbus-daemon --session --fork --address="unix:dir=$dir/run" --print-address=1 --print-pid=1 \
        >"$dir/dbus.out" 2>"$dir/dbus.err" || fail "the session bus did not start: $(cat "$dir/dbus.err")"
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$dir/dbus.out")
    sed -n 2p "$dir/dbus.out" >"$dir/dbus.pid"
    case "$DBUS_SESSION_BUS_ADDRESS" in *"$dir/run"*) ;;
        *) fail "the session bus is at $DBUS_SESSION_BUS_ADDRESS, not in $dir/run" ;; esac

    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$dir/atspi.log" 2>&1 &
    echo $! >"$dir/atspi.pid"
    # Asked without activation: a call to org.a11y.Bus before the launcher owns it would start a second one.
    launcher_up() {
        alive "$(cat "$dir/atspi.pid")" || fail "the accessibility bus launcher ended: $(tail -2 "$dir/atspi.log")"
        dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
            string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
    }
    wait_for 20 "the accessibility bus launcher's start" launcher_up
    a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress |
        tr -d ' ')
    case "$a11y" in *"$dir/run/"*) ;;
        *) fail "the accessibility bus is at '$a11y', outside this session's folder $dir/run: another session's?" ;;
    esac
    /usr/libexec/at-spi2-registryd --use-gnome-session=false >"$dir/registry.log" 2>&1 &
    echo $! >"$dir/registry.pid"
    registry_up() {
        alive "$(cat "$dir/registry.pid")" || fail "the accessibility registry ended: $(tail -2 "$dir/registry.log")"
        dbus-send --bus="$a11y" --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
            string:org.a11y.atspi.Registry 2>/dev/null | grep -q 'boolean true'
    }
    wait_for 20 "the accessibility registry's start" registry_up

    cat >"$dir/env.sh" <<ENV
export DBUS_SESSION_BUS_ADDRESS='$DBUS_SESSION_BUS_ADDRESS'
# The accessibility bus, checked to lie in this session's folder; its clients ask the session bus for it (Qt
# 6.4 registers no application on a bus given by AT_SPI_BUS_ADDRESS).
A11Y_BUS_ADDRESS='$a11y'
export DISPLAY=:$display
export XDG_RUNTIME_DIR='$dir/run' XDG_CACHE_HOME='$dir/cache'
export HOME='$dir/home' XDG_CONFIG_HOME='$dir/cfg' XDG_DATA_HOME='$dir/data'
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
ENV
    # shellcheck source=/dev/null
    . "$dir/env.sh"
    if [ -n "${ATSPI_TOLD:-}" ]; then
        /usr/bin/python3 "$here/atspi_focus.py" told "$ATSPI_TOLD" 2>"$dir/listener.err" &
        echo $! >"$dir/listener.pid"
        listening() { alive "$(cat "$dir/listener.pid")" || fail "the listener ended: $(tail -2 "$dir/listener.err")"
            grep -q WATCHING "$ATSPI_TOLD" 2>/dev/null; }
        wait_for 20 "the listener's start" listening
    fi
    if [ "$program" = none ]; then
        echo "no program started on :$display; source $dir/env.sh"
        exit 0
    fi
    "$program" >"$dir/app.log" 2>&1 &
    echo $! >"$dir/app.pid"
    # shellcheck source=/dev/null
    . "$here/atspi-restart.sh"
    wait_for_window
    echo "window $window on :$display; source $dir/env.sh"
    ;;
stop)
    for name in app listener registry atspi dbus xvfb; do
        if [ -f "$dir/$name.pid" ]; then
            pid=$(cat "$dir/$name.pid")
            # A program started under strace -o FILE: strace blocks the quit signal, so the program hears it.
            [ "$name" != app ] || pkill -TERM -P "$pid" 2>/dev/null || true
            kill "$pid" 2>/dev/null || true
            ended() { ! alive "$pid"; }
            (wait_for 10 "the end of $name ($pid)" ended) || kill -9 "$pid" 2>/dev/null || true
        fi
        rm -f "$dir/$name.pid"
    done
    ;;
*)
    sed -n '2,20p' "$0"
    exit 2
    ;;
esac
