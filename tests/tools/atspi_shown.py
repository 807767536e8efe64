#!/usr/bin/python3
"""What a window of the running program shows now, over the accessibility bus (AT-SPI): one line per shown
object under the top-level window whose name is WINDOW, with its role, name, description and whether it is
greyed (insensitive) or checked. A test tool, not part of the suite; the session of atspi-session.sh.

  atspi_shown.py WINDOW
"""
import sys

import pyatspi

from atspi_focus import application, failed


def line(acc):
    try:
        state = acc.getState()
        if not state.contains(pyatspi.STATE_SHOWING):
            return None
        marks = [mark for mark, flag in (("greyed", not state.contains(pyatspi.STATE_SENSITIVE)),
                                         ("checked", state.contains(pyatspi.STATE_CHECKED))) if flag]
        name, description = acc.name or "", acc.description or ""
        if not name and not description:
            return None
        return (f"{acc.getRoleName()} '{name}'" + (f" | '{description}'" if description else "")
                + (f" [{', '.join(marks)}]" if marks else ""))
    except Exception as error:
        return failed(error)


def shown(acc):
    text = line(acc)
    if text is None and acc.getRole() != pyatspi.ROLE_FRAME:
        # A hidden object hides what it holds.
        try:
            if not acc.getState().contains(pyatspi.STATE_SHOWING):
                return
        except Exception:
            return
    if text is not None:
        print(text)
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            shown(child)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    app = application()
    windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
    chosen = [w for w in windows if w is not None and w.name == sys.argv[1]]
    if not chosen:
        sys.exit(f"no window named {sys.argv[1]!r}: " + ", ".join(repr(w.name) for w in windows if w))
    for window in chosen:
        shown(window)
