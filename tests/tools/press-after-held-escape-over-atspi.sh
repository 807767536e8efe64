#!/usr/bin/env bash
# A press after an Escape that closed the Settings window, sent to that window (`xdotool key --window`), as a
# screen reader's user meets it, in a session of its own with a listener from the start (no window manager):
# xdotool sends the press by XTEST, the window closes on it, and the release, sent to the window now gone,
# fails, so the X server holds Escape down and repeats it into whichever window has the focus. Each run:
#   File ▸ Settings… (the menu's accessibility action), the Settings window shown 1 s later or not (closed at
#   once by the held Escape); the Escape sent to it; the X focus given back to the main window; Export
#   presets… pressed by its accessibility action: whether its panel showed within 3 s and was still shown 1 s
#   later, what the listener heard as the focus arrived in it, and whether the X server holds Escape down; the
#   panel closed by its Cancel button (its accessibility action: an Escape typed would let the held one go).
# A test tool, not part of the suite; exits 1 when a press left no panel shown:
#
#   tests/tools/press-after-held-escape-over-atspi.sh DIR [RUNS]
#
# VELMO_PROGRAM runs another build.
# shellcheck disable=SC2154 # window is atspi-restart.sh's
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dir=${1:?a folder for the session}
runs=${2:-12}
program=${VELMO_PROGRAM:-$root/build/velmo-varovoz}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
log="$dir/told.log"
: >"$log"
ATSPI_TOLD="$log" PROGRAM=none "$here/atspi-session.sh" start "$dir" "${DISPLAY_NUMBER:-}" >/dev/null || exit 1
# shellcheck source=/dev/null
. "$dir/env.sh"
# shellcheck source=/dev/null
. "$here/atspi-restart.sh"
trap '"$here/atspi-session.sh" stop "$dir" >/dev/null' EXIT
edit=("/usr/bin/python3" "$here/atspi_edit.py")
"$program" >>"$dir/app.log" 2>&1 &
echo $! >"$dir/app.pid"
wait_for_window
sleep 2

settings() { xdotool search --onlyvisible --name '^Settings$' 2>/dev/null | head -1; }
panel() { xdotool search --onlyvisible --name '^Export presets$' 2>/dev/null | head -1; }
escape_held() {
    python3 - <<'PY'
import ctypes
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
display = x.XOpenDisplay(None)
keys = (ctypes.c_char * 32)()
x.XQueryKeymap(ctypes.c_void_p(display), keys)
code = x.XKeysymToKeycode(ctypes.c_void_p(display), 0xff1b)
print("yes" if keys.raw[code // 8] & (1 << (code % 8)) else "no")
PY
}
lost=0
for run in $(seq "$runs"); do
    "${edit[@]}" menu "Settings…" >/dev/null
    sleep 1
    shown=$(settings)
    if [ -n "$shown" ]; then
        xdotool key --window "$shown" Escape 2>/dev/null
        sleep 0.7
    fi
    xdotool windowfocus "$window"
    sleep 0.5
    echo "## PRESS $run" >>"$log"
    "${edit[@]}" press "Export presets…" >/dev/null
    opened=no
    for _ in $(seq 30); do
        [ -n "$(panel)" ] && { opened=yes; break; }
        sleep 0.1
    done
    sleep 1
    [ "$opened" = no ] || [ -n "$(panel)" ] || opened="closed at once"
    heard=$(sed -n "/^## PRESS $run\$/,\$p" "$log" | grep ' FOCUS ' | grep -v '<gone>' | head -1 | sed 's/^ *[0-9.]* FOCUS //; s/ in view:.*//')
    echo "run $run: Settings shown: $([ -n "$shown" ] && echo yes || echo no); panel: $opened; Escape held: $(escape_held);" \
        "heard: ${heard:-nothing}"
    [ "$opened" = yes ] || lost=$((lost + 1))
    [ "$opened" != yes ] || "${edit[@]}" press "Cancel" >/dev/null
    sleep 0.5
    xdotool windowfocus "$window"
    sleep 0.3
done
echo "presses that left no panel shown: $lost of $runs; load: $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$lost" -eq 0 ]
