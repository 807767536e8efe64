#!/usr/bin/env bash
# Closes the main window while a settings write waits on a slow disk, again and again, in the running program
# under a virtual X server: each round starts the program over a fresh home folder with every disk sync
# delayed (strace's fault injection), saves a preset named after the round (Return in the name field), closes
# the window at once (Ctrl+W, or Ctrl+Q with "quit", or SIGTERM with "term") and then checks that the process
# ended and that the preset is in the settings file.
# Usage: bash bench/quit_during_slow_write.sh [rounds] [close|quit|term] [sync delay in µs]
# VELMO_PROGRAM names another build of the program to drive (an older one, to compare).
set -uo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-36}"
how="${2:-close}"
delay="${3:-1200000}"
program="${VELMO_PROGRAM:-$PWD/build/velmo-varovoz}"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" "$@"
fi

ended=0
kept=0
for round in $(seq 1 "$rounds"); do
    home=$(mktemp -d "${TMPDIR:-/tmp}/velmo-quit.XXXXXX")
    mkdir -p "$home/runtime" && chmod 700 "$home/runtime"
    name="Round$round"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
        strace -f -qq -o /dev/null -e trace=fsync,fdatasync \
        -e inject=fsync:delay_enter="$delay" -e inject=fdatasync:delay_enter="$delay" \
        "$program" >"$home/out.txt" 2>&1 &
    tracer=$!
    window=$(xdotool search --sync --onlyvisible --name "^Velmo Varovoz$" | head -1)
    sleep 1
    # The Station page is shown first; the preset name field is found by its place in the window.
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
    xdotool mousemove --window "$window" "${VELMO_NAME_X:-550}" "${VELMO_NAME_Y:-622}" click 1
    xdotool type --delay 20 "$name"
    xdotool key Return
    sleep 0.2
    case "$how" in
    quit) xdotool key ctrl+q ;;
    term) kill -TERM $(pgrep -P "$tracer") ;;
    *) xdotool key ctrl+w ;;
    esac
    # Ends once the write ended: at most a few delayed syncs.
    for _ in $(seq 1 300); do
        kill -0 "$tracer" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$tracer" 2>/dev/null; then
        echo "round $round: still running 30 s after the close"
        kill -KILL $(pgrep -P "$tracer") 2>/dev/null
        kill -KILL "$tracer" 2>/dev/null
    else
        ended=$((ended + 1))
    fi
    if grep -q "$name" "$home/config/Velmo Varovoz/user-defaults.ini" 2>/dev/null; then
        kept=$((kept + 1))
    else
        echo "round $round: preset $name not in the settings file"
    fi
    rm -rf "$home"
done
echo "$how during a slow write: $ended of $rounds ended, $kept of $rounds presets kept"
