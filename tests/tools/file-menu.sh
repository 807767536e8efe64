# shellcheck shell=bash
# The File menu opened by keys, for the bus tools that reach the Settings window through it. Sourced after
# bounded-wait.sh, with `log` the listener's log (atspi_focus.py watch or told) and `here` this folder.

# Alt+F, until the menu holds the focus: the focus event of one of its items heard (10 s at most), and no
# focus event elsewhere half a second later. The pointer is first put where no menu opens: a File menu opening
# with the pointer over the sidebar closed at once here, handing the focus back to the sidebar. A menu that
# closed by itself is told with the focus events heard, and opened again (three tries); then the tool stops
# with a sentence, since what it would time next is not the Settings window.
open_file_menu() {
    local try lines heard window
    window=$(xdotool search --onlyvisible --name '^Velmo Varovoz$' | head -1)
    for try in 1 2 3; do
        xdotool mousemove 1500 900
        sleep 0.5 # the pointer's crossing taken in before the menu opens
        lines=$(wc -l <"$log")
        xdotool key alt+f
        menu_item_heard() { tail -n +$((lines + 1)) "$log" | grep -q "FOCUS menu item '[^F]"; }
        if (wait_for 10 "the focus event of a File menu item" menu_item_heard) 2>/dev/null; then
            sleep 0.5
            # The menu's items are told as focused, but the window's focused control keeps its state: the
            # last focus event heard says where the focus is.
            tail -n +$((lines + 1)) "$log" | grep ' FOCUS ' | tail -1 | grep -q "FOCUS menu item" && return 0
            heard=$(tail -n +$((lines + 1)) "$log" | grep ' FOCUS ' | sed 's/^ *//' | tr '\n' ';')
            echo "(try $try: the File menu closed by itself; focus events heard: $heard)" >&2
        else
            echo "(try $try: no File menu item took the focus within 10 s of Alt+F)" >&2
        fi
        xdotool key Escape
        sleep 1
        xdotool windowfocus "$window"
        sleep 1
    done
    fail "the File menu never stayed open with the focus on one of its items (three tries)"
}
