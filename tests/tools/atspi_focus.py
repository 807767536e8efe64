#!/usr/bin/python3
"""What a screen reader hears from the running program, over the accessibility bus (AT-SPI).

A test tool, not part of the suite; needs python3-pyatspi and a session bus with the AT-SPI registry
(tests/tools/atspi-session.sh starts one). The application must run with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1.

  atspi_focus.py watch LOG [--reads]
                              appends one line per focus arrival (state-changed:focused, detail1=1):
                              seconds, role, name | description, whether it is in view and its nearest
                              named ancestor as this client knows it; and one per
                              name, description or value change of the control the focus last arrived on
                              (NAME, DESC, VALUE; "unchanged" when the name told is the one it had);
                              it listens as a screen reader does (every state, property, child and text
                              change) and writes each such event as "EVENT type path", with the focus
                              arrivals, to LOG.events, so a script counts what a step sent; and one line
                              "ACTIVE" per window that takes the keyboard focus (window:activate). With
                              --reads it also reads each object it is told about, as a screen reader does
                              (role, name, description, states, children, the text changed), before it
                              takes the next event: "EVENT type read in N ms"
  atspi_focus.py told LOG     appends one line per name or description change of any object of the
                              application, shown or not, with the text the event carries (read from the
                              object when it carries none), and "unchanged" when that text is the one the
                              object had (last told, or read on a focus arrival), with the page it lies on
                              ("combo" after the path of a combo box, whose name is its value), and a
                              VALUE line for each new value of a combo box;
                              and the focus arrivals. Lines a script appends that start
                              with "##" mark where each step begins.
  atspi_focus.py tree         prints the application's tree: role, name, description, focusable/showing
  atspi_focus.py focused      prints the control holding the focus, with its ancestors' names
  atspi_focus.py choose NAME  chooses the shown menu item named NAME, as a screen reader's action does
  atspi_focus.py inview NAME  prints, for each shown control named NAME, its role, top and bottom edge and
                              whether it lies inside every ancestor's rectangle (its window's included)
  atspi_focus.py pageof NAME  prints the page a control named NAME lies on, as told's page= names it
  atspi_focus.py where NAME   prints the screen centre of the first shown sidebar row named NAME, for a
                              click that opens its page (a set-up step)
  atspi_focus.py answers SECONDS
                              asks the application for its name and its window's name again and again
                              for SECONDS and prints the longest wait for an answer: whether the program
                              answers the bus while it works
"""
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402

# How long a call waits for the program's answer (libatspi's own default, 0.8 s, is shorter than a busy
# program's answer, which it took for an object gone). ATSPI_ANSWER_S sets it.
ANSWER_S = float(os.environ.get("ATSPI_ANSWER_S", "20"))
Atspi.set_timeout(int(ANSWER_S * 1000), int(ANSWER_S * 1000))

APP_NAME = "velmo-varovoz"


def unanswered(error):
    """Whether a failed call failed because the program did not answer in time, not because the object
    went."""
    text = str(error)
    return "imeout" in text or "NoReply" in text or "did not receive a reply" in text


def failed(error):
    return f"<no answer within {ANSWER_S:g} s>" if unanswered(error) else "<gone>"


def describe(acc):
    try:
        role = acc.getRoleName()
        name = acc.name or ""
        description = acc.description or ""
    except Exception as error:  # the object went while we asked, or the program did not answer
        return failed(error)
    return f"{role} '{name}'" + (f" | '{description}'" if description else "")


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and APP_NAME in (app.name or "").lower():
            return app
    for i in range(desktop.childCount):  # Qt may name it by the window title
        app = desktop.getChildAtIndex(i)
        if app is not None and app.childCount > 0:
            return app
    sys.exit("no application on the accessibility bus")


def walk(acc, depth=0):
    yield acc, depth
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def states(acc):
    s = acc.getState()
    return [n for n, st in (("focusable", pyatspi.STATE_FOCUSABLE), ("showing", pyatspi.STATE_SHOWING),
                             ("focused", pyatspi.STATE_FOCUSED)) if s.contains(st)]


def extents(acc):
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.x + box.width, box.y + box.height


def in_view(acc):
    """Whether the control's rectangle lies inside every ancestor's (the views of the scroll areas around
    it, and its window), as the screen reader reads them when the focus event arrives: "yes"; for a
    control taller than the view, "fills N% of the view" when at least half; else "no"."""
    try:
        left, top, right, bottom = extents(acc)
        view = [left, top, right, bottom]
        parent = acc.parent
        while parent is not None and parent.getRole() != pyatspi.ROLE_APPLICATION:
            l, t, r, b = extents(parent)
            view = [max(view[0], l), max(view[1], t), min(view[2], r), min(view[3], b)]
            height = b - t
            parent = parent.parent
    except Exception:
        return "?"
    if view == [left, top, right, bottom]:
        return "yes"
    shown = max(0, view[3] - view[1])
    if bottom - top > height and shown * 2 >= height:
        return f"fills {100 * shown // height}% of the view"
    return f"no ({top}..{bottom}, shown {shown} px)"


def group(acc):
    """The nearest named ancestor (a contact's row, a card), as this client knows it: the parents it was
    told, kept as a screen reader keeps them."""
    try:
        parent = acc.parent
        while parent is not None and parent.getRole() != pyatspi.ROLE_APPLICATION:
            if parent.name:
                return f" in {parent.getRoleName()} '{parent.name}'"
            parent = parent.parent
    except Exception as error:
        return " in " + failed(error)
    return ""


def answers(seconds):
    app = application()
    longest = 0.0
    end = time.time() + seconds
    while time.time() < end:
        asked = time.time()
        _ = app.name, app.getChildAtIndex(0).name
        longest = max(longest, time.time() - asked)
        time.sleep(0.02)
    print(f"longest wait for an answer: {longest:.2f} s")


def read(acc, event):
    """What a screen reader reads of an object it is told about, as it takes the event: its role, name,
    description, states and children, and the text an insertion or removal names. Errors are the object's
    end, and are let be."""
    try:
        _ = acc.getRoleName(), acc.name, acc.description, acc.getState().getStates(), acc.childCount
        if event.type.startswith("object:text-changed"):
            acc.queryText().getText(event.detail1, event.detail1 + event.detail2)
        if event.type.startswith("object:children-changed") and isinstance(event.any_data, pyatspi.Accessible):
            child = event.any_data
            _ = child.getRoleName(), child.name, child.getState().getStates()
    except Exception:
        pass


def watch(path, reads=False):
    log = open(path, "a", buffering=1)
    start = time.time()  # the wall clock, for scripts that time a key against the events it caused

    focus = {"at": None}
    events = open(path + ".events", "a", buffering=1)

    def on_focus(event):
        if event.detail1 == 1:
            focus["at"] = event.source
            try:
                focus["name"] = event.source.name
            except Exception:  # told below as the object's end, or as no answer
                focus["name"] = None
            line = (f"{time.time() - start:9.3f} FOCUS {describe(event.source)} in view: "
                    f"{in_view(event.source)}{group(event.source)}\n")
            log.write(line)
            events.write(line)

    # A screen reader listens to name, description and value changes too; so does this, or the bus never
    # sends them (Qt sends a combo box's new value as a name change only while value changes are listened
    # to) and the names cached here go stale. Changes of the control the focus last arrived on are logged:
    # one after its arrival is spoken late, if at all.
    def on_change(event):
        if event.source == focus["at"]:
            kind = ("NAME" if event.type.endswith("name") else "DESC" if event.type.endswith("description")
                    else "VALUE")
            same = ""
            if kind == "NAME":
                told = event.any_data if isinstance(event.any_data, str) else event.source.name
                same = " unchanged" if told == focus.get("name") else ""
                focus["name"] = told
            log.write(f"{time.time() - start:9.3f} {kind}  {describe(event.source)}{same}\n")

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    pyatspi.Registry.registerEventListener(on_change, "object:property-change:accessible-name",
                                           "object:property-change:accessible-description",
                                           "object:property-change:accessible-value", "object:value-changed")
    # A screen reader also follows the tree as it changes (children added and removed, states such as
    # showing, texts), so the program sends those too, and this client takes each in, in turn, before the
    # next focus event. Each is logged, for a count per step.
    def on_any(event):
        at = time.time() - start
        # The object's bus path is known to this client without a call: a tool tells a ticking clock apart.
        path = getattr(event.source, "path", "?")
        if reads:
            read(event.source, event)
            events.write(f"{at:9.3f} EVENT {event.type} read in {1000 * (time.time() - start - at):.0f} ms"
                         f" {path}\n")
        else:
            events.write(f"{at:9.3f} EVENT {event.type} {path}\n")

    def on_active(event):
        line = f"{time.time() - start:9.3f} ACTIVE {describe(event.source)}\n"
        log.write(line)
        events.write(line)

    pyatspi.Registry.registerEventListener(on_any, "object:state-changed", "object:property-change",
                                           "object:children-changed", "object:text-changed",
                                           "object:value-changed")
    pyatspi.Registry.registerEventListener(on_active, "window:activate")
    log.write(f"{0:9.3f} WATCHING since {start:.3f}\n")
    pyatspi.Registry.start()


def told(path):
    log = open(path, "a", buffering=1)
    start = time.time()
    had = {}  # (path, NAME or DESC) -> the text the object last had, as this client knows it

    def text(acc, kind):
        try:
            return (acc.name if kind == "NAME" else acc.description) or ""
        except Exception as error:  # the object went while we asked, or the program did not answer
            if unanswered(error):
                log.write(f"{time.time() - start:9.3f} {kind} {failed(error)} {acc.path}\n")
            return None

    def on_focus(event):
        if event.detail1 != 1:
            return
        for kind in ("NAME", "DESC"):
            had[(event.source.path, kind)] = text(event.source, kind)
        log.write(f"{time.time() - start:9.3f} FOCUS {describe(event.source)}\n")

    # Kept lean: the text is read as soon as the event is taken, since Qt 6.4 sends a name or description
    # change without its text (a combo box's value as its name apart); a client that lags reads a later
    # text.
    def on_change(event):
        kind = "NAME" if event.type.endswith("name") else "DESC"
        carried = isinstance(event.any_data, str)
        now = event.any_data if carried else text(event.source, kind)
        if now is None:
            return
        key = (event.source.path, kind)
        same = had.get(key) == now
        had[key] = now
        shown = now if len(now) <= 100 else now[:100] + "…"
        read = "" if carried else " (read)"
        # The page a repeat lies on: its ancestor eight levels below the application (page, page host,
        # column, holder, viewport, scroll area, split pane, window), asked only for a repeat.
        page = ""
        if same:
            try:
                chain = []
                up = event.source.parent
                while up is not None and up.getRole() != pyatspi.ROLE_APPLICATION:
                    chain.append(up.path)
                    up = up.parent
                page = f" page={chain[-8]}" if len(chain) >= 8 else " page=?"
            except Exception:
                page = " page=<gone>"
        # A combo box's name is its value: a value it passes through is a name told and replaced at once.
        try:
            combo = " combo" if event.source.getRole() == pyatspi.ROLE_COMBO_BOX else ""
        except Exception:
            combo = ""
        log.write(f"{time.time() - start:9.3f} {kind} '{shown}'{read} {event.source.path}{combo}"
                  f"{' unchanged' if same else ''}{page}\n")

    # Qt's bridge follows a combo box's new value (told as its name) with a selection change: a VALUE line,
    # so a value passed through on the way to another shows as two close together.
    def on_selection(event):
        try:
            if event.source.getRole() != pyatspi.ROLE_COMBO_BOX:
                return
        except Exception:
            return
        log.write(f"{time.time() - start:9.3f} VALUE {event.source.path} combo\n")

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    pyatspi.Registry.registerEventListener(on_change, "object:property-change:accessible-name",
                                           "object:property-change:accessible-description")
    pyatspi.Registry.registerEventListener(on_selection, "object:selection-changed")
    # Listened to as a screen reader does, or the bus never sends some of them (see watch).
    pyatspi.Registry.registerEventListener(lambda event: None, "object:children-changed",
                                           "object:state-changed", "object:property-change:accessible-value",
                                           "object:value-changed")
    log.write(f"{0:9.3f} WATCHING since {start:.3f}\n")
    pyatspi.Registry.start()


def pageof(name):
    """The page-level ancestor (as told's page=) of the first control named NAME."""
    for acc, _ in walk(application()):
        if acc.name == name:
            chain = []
            up = acc.parent
            while up is not None and up.getRole() != pyatspi.ROLE_APPLICATION:
                chain.append(up.path)
                up = up.parent
            print(chain[-8] if len(chain) >= 8 else "?")
            return
    sys.exit(f"no control named {name!r}")


def tree():
    for acc, depth in walk(application()):
        print("  " * depth + describe(acc) + " " + ",".join(states(acc)))


def focused():
    for acc, _ in walk(application()):
        if acc.getState().contains(pyatspi.STATE_FOCUSED):
            chain = []
            parent = acc.parent
            while parent is not None and parent.getRole() != pyatspi.ROLE_APPLICATION:
                chain.append(describe(parent))
                parent = parent.parent
            print(describe(acc))
            for line in chain:
                print("  in " + line)


def choose(name):
    for acc, _ in walk(application()):
        if (acc.name == name and acc.getRole() == pyatspi.ROLE_MENU_ITEM
                and acc.getState().contains(pyatspi.STATE_SHOWING)):
            acc.queryAction().doAction(0)
            return
    sys.exit(f"no shown menu item named {name!r}")


def inview(name):
    found = False
    for acc, _ in walk(application()):
        if acc.name == name and acc.getState().contains(pyatspi.STATE_SHOWING):
            found = True
            left, top, right, bottom = extents(acc)
            print(f"{acc.getRoleName()} '{name}' at y {top}..{bottom}, in view: {in_view(acc)}")
    if not found:
        print(f"no shown control named {name!r}")


def where(name):
    for acc, _ in walk(application()):
        if (acc.name == name and acc.getRole() == pyatspi.ROLE_TABLE_CELL
                and acc.getState().contains(pyatspi.STATE_SHOWING)):
            left, top, right, bottom = extents(acc)
            print((left + right) // 2, (top + bottom) // 2)
            return
    sys.exit(f"no sidebar row named {name!r}")


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "watch" and len(sys.argv) == 3:
        watch(sys.argv[2])
    elif command == "watch" and len(sys.argv) == 4 and sys.argv[3] == "--reads":
        watch(sys.argv[2], reads=True)
    elif command == "told" and len(sys.argv) == 3:
        told(sys.argv[2])
    elif command in ("tree", "focused"):
        globals()[command]()
    elif command in ("where", "choose", "inview", "pageof") and len(sys.argv) == 3:
        globals()[command](sys.argv[2])
    elif command == "answers" and len(sys.argv) == 3:
        answers(float(sys.argv[2]))
    else:
        sys.exit(__doc__)
