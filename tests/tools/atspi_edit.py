#!/usr/bin/python3
"""Sets a text field's contents and presses a button over the accessibility bus (AT-SPI), as a voice
control does: EditableText.setTextContents, then the button's Action. A test tool, not part of the suite;
needs python3-pyatspi and a session from tests/tools/atspi-session.sh.

  atspi_edit.py set NAME TEXT   sets the text of the shown editable field named NAME to TEXT
  atspi_edit.py text NAME       prints the text the shown field named NAME shows
  atspi_edit.py focus NAME      gives the shown editable field named NAME the focus, for keys typed next
  atspi_edit.py press NAME      does the first action of the shown push button named NAME
  atspi_edit.py menu NAME       does the first action of the menu item named NAME (shown or not: a menu bar's
                                items are reached closed, as a screen reader's menu list reaches them)
  atspi_edit.py said WORD       prints the shown labels and buttons whose name or description holds WORD
  atspi_edit.py says WORD       prints every shown object (any role) whose name or description holds WORD
  atspi_edit.py centre NAME...  prints "x y" of the centre of the first shown control (not a label) named each
                                NAME, one a line, for clicks that reach it later without asking the bus
"""
import sys

import pyatspi

from atspi_focus import application, walk


def shown(name, editable):
    for acc, _ in walk(application()):
        if acc.name != name or not acc.getState().contains(pyatspi.STATE_SHOWING):
            continue
        if editable and not acc.getState().contains(pyatspi.STATE_EDITABLE):
            continue
        if not editable and acc.getRole() != pyatspi.ROLE_PUSH_BUTTON:
            continue
        return acc
    sys.exit(f"no shown {'field' if editable else 'button'} named {name!r}")


def text_of(acc):
    face = acc.queryText()
    return face.getText(0, face.characterCount)


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "set" and len(sys.argv) == 4:
        field = shown(sys.argv[2], True)
        if not field.queryEditableText().setTextContents(sys.argv[3]):
            sys.exit(f"{sys.argv[2]!r} refused the text")
        print(f"{sys.argv[2]}: {text_of(field)!r}")
    elif command == "focus" and len(sys.argv) == 3:
        if not shown(sys.argv[2], True).queryComponent().grabFocus():
            sys.exit(f"{sys.argv[2]!r} did not take the focus")
    elif command == "text" and len(sys.argv) == 3:
        print(text_of(shown(sys.argv[2], True)))
    elif command == "press" and len(sys.argv) == 3:
        shown(sys.argv[2], False).queryAction().doAction(0)
    elif command == "menu" and len(sys.argv) == 3:
        for acc, _ in walk(application()):
            if acc.name == sys.argv[2] and acc.getRole() == pyatspi.ROLE_MENU_ITEM:
                acc.queryAction().doAction(0)
                break
        else:
            sys.exit(f"no menu item named {sys.argv[2]!r}")
    elif command == "said" and len(sys.argv) == 3:
        for acc, _ in walk(application()):
            if (acc.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_STATIC)
                    and acc.getState().contains(pyatspi.STATE_SHOWING)
                    and sys.argv[2] in (acc.name or "") + (acc.description or "")):
                print(f"{acc.getRoleName()} '{acc.name}'" + (f" | '{acc.description}'" if acc.description else ""))
    elif command == "says" and len(sys.argv) == 3:
        for acc, _ in walk(application()):
            if (acc.getState().contains(pyatspi.STATE_SHOWING)
                    and sys.argv[2] in (acc.name or "") + (acc.description or "")):
                print(f"{acc.getRoleName()} '{acc.name}'" + (f" | '{acc.description}'" if acc.description else ""))
    elif command == "centre" and len(sys.argv) >= 3:
        wanted = sys.argv[2:]
        found = {}
        for acc, _ in walk(application()):
            if (acc.name in wanted and acc.name not in found and acc.getRole() != pyatspi.ROLE_LABEL
                    and acc.getState().contains(pyatspi.STATE_SHOWING)):
                box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                found[acc.name] = f"{box.x + box.width // 2} {box.y + box.height // 2}"
        for name in wanted:
            if name not in found:
                sys.exit(f"no shown object named {name!r}")
            print(found[name])
    else:
        sys.exit(__doc__)
