#!/usr/bin/python3
"""Sets long and hostile texts into every shown editable field over the accessibility bus (AT-SPI), as a
voice control does (EditableText.setTextContents), and times how soon the program answers the bus again
(the set's reply, then a read of the field's length). A test tool, not part of the suite; needs
python3-pyatspi and a session from tests/tools/atspi-session.sh.

  atspi_long_texts.py PAGE    prints, for each shown editable field: case, seconds to answer, length kept
"""
import os
import sys
import time

import pyatspi

from atspi_focus import application, walk

LINE = "DX de Q2XYZ:    14074.0  Q1ABC       FT8 -12 dB       1200Z\n"
CASES = [
    ("2 MB one line", "x" * 2_000_000),
    ("2 MB in lines", (LINE * (2_000_000 // len(LINE) + 1))[:2_000_000]),
    ("letter + 50,000 marks", "e" + "\u0301" * 50_000),
]
WITHIN = [("200 KB one line", "x" * 200_000), ("200 KB in lines", (LINE * 4000)[:200_000])]


def own_application():
    """The program this session started (APP_PID), never another one a shared bus may list."""
    pid = int(os.environ.get("APP_PID", "0"))
    if not pid:
        return application()
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    sys.exit(f"no application of process {pid} on the accessibility bus")


def shown_field(name):
    """The editable field named NAME that the program (APP_PID) shows, or None."""
    for acc, _ in walk(own_application()):
        state = acc.getState()
        if acc.name == name and state.contains(pyatspi.STATE_EDITABLE) and state.contains(pyatspi.STATE_SHOWING):
            return acc
    return None


def fields():
    for acc, _ in walk(own_application()):
        state = acc.getState()
        if state.contains(pyatspi.STATE_EDITABLE) and state.contains(pyatspi.STATE_SHOWING) \
                and state.contains(pyatspi.STATE_ENABLED):
            yield acc


def answer(field, text):
    start = time.monotonic()
    field.queryEditableText().setTextContents(text)
    kept = field.queryText().characterCount
    return time.monotonic() - start, kept


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for field in list(fields()):
        cases = CASES + (WITHIN if "transcript" in (field.name or "") else [])
        for name, text in cases:
            seconds, kept = answer(field, text)
            print(f"{sys.argv[1]:<12} {field.name[:44]:<44} {name:<22} {seconds:8.3f} s  kept {kept}", flush=True)
            field.queryEditableText().setTextContents("")
