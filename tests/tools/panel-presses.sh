# shellcheck shell=bash
# Presses of a button whose action asks for a file, over the bus, for the tools that show them; sourced after
# keys-to-focus.sh, with `here`, `log` and `window` set (slow-disk-session.sh). `failed` becomes 1 when a
# press shows what it must not.
# shellcheck disable=SC2154,SC2034 # here and log are the sourcing tool's, which reads failed
failed=0
panel_shown() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
wait_panel() { # TITLE
    for _ in $(seq 300); do
        [ "$(panel_shown "$1")" -ge 1 ] && return 0
        sleep 0.1
    done
    echo "$(basename "$0"): the panel \"$1\" never opened" >&2
    exit 1
}
# What the bus told after the mark MARK, of the lines matching PATTERN: each text once per object, with its
# bus path's number.
told_after() { # MARK PATTERN
    sed -n "/^## $1\$/,\$p" "$log" | grep -E "(NAME|DESC) '$2" |
        sed 's/^ *[0-9.]* //; s/ (read)//; s|/org/a11y/atspi/accessible/||' | sort -u | paste -sd';' - || true
}
# The seconds (since the listener began) of the first line after MARK matching PATTERN.
told_at() { sed -n "/^## $1\$/,\$p" "$log" | grep -E "(NAME|DESC) '$2" | head -1 | awk '{print $1}' || true; }
# BUTTON (its spoken name) TITLE (of its panel), the focus on the button: its panel opened by Space, the
# button pressed again through the accessibility action (the panel keeps the keys), the panels of that title
# counted and what was told "… still under way" printed, the panels closed by Escape.
second_press() {
    local button=$1 title=$2 open told
    mark "PANEL $button"
    xdotool key space
    wait_panel "$title"
    sleep 0.5
    mark "SECOND $button"
    /usr/bin/python3 "$here/atspi_edit.py" press "$button"
    sleep 1.5
    open=$(panel_shown "$title")
    told=$(told_after "SECOND $button" "[^']*still under way")
    echo "    $button: panels open after the second press: $open; told: ${told:-nothing}"
    [ "$open" -eq 1 ] && [ -n "$told" ] || failed=1
    for _ in $(seq "$open"); do
        xdotool key Escape
        sleep 0.5
    done
    refocus "$button"
}
# BUTTON TITLE, the focus on the button of a press that asks nothing of a queue (an open panel's answer is
# read at once): its panel opened by Space, the button pressed again through the accessibility action: one
# panel of that title stays open, brought forward (it keeps the focus); Escape closes it.
second_press_brings_panel() {
    local button=$1 title=$2 open active
    xdotool key space
    wait_panel "$title"
    sleep 0.5
    /usr/bin/python3 "$here/atspi_edit.py" press "$button"
    sleep 1.5
    open=$(panel_shown "$title")
    active=$(xdotool getwindowfocus getwindowname 2>/dev/null || true)
    echo "    $button: panels open after the second press: $open; the window with the focus: ${active:-none}"
    [ "$open" -eq 1 ] && [[ $active == "$title"* ]] || failed=1
    for _ in $(seq "$open"); do
        xdotool key Escape
        sleep 0.5
    done
    refocus "$button"
}
# BUTTON TITLE PATH SAVED (the start of its saved sentence), the focus on the button: saved into PATH over the
# slowed disk, and Space pressed again 1 s after the panel answered, while the write waits: what the button
# and the bus told meanwhile, and when the saved sentence came.
slow_save() {
    local button=$1 title=$2 path=$3 saved=$4 answered again ended
    rm -f "$path"
    mark "SLOW $button"
    xdotool key space
    wait_panel "$title"
    sleep 0.5
    xdotool key ctrl+a
    xdotool type --delay 20 "$path"
    xdotool key Return
    answered=$(now)
    refocus "Saving…\|$button"
    sleep 1
    mark "AGAIN $button"
    again=$(now)
    xdotool key space
    for _ in $(seq 900); do
        [ -n "$(told_at "SLOW $button" "$saved")" ] && break
        sleep 0.1
    done
    ended=$(told_at "SLOW $button" "$saved")
    echo "    $button: panels open after the second press: $(panel_shown "$title");" \
        "the button read: $(told_after "SLOW $button" "Saving…")"
    echo "      pressed again during the write: $(told_after "AGAIN $button" "[^']*still under way")"
    awk -v a="$answered" -v g="$again" -v d="${ended:-0}" -v s="$saved" 'BEGIN {
        printf "      \"%s…\" told %.1f s after the panel answered (%.1f s after the second press)\n", s, d - a, d - g }'
    [ -e "$path" ] || { echo "      no file at $path" && failed=1; }
}
