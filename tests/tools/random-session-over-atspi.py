#!/usr/bin/python3
"""A long random session of the running program, driven as a person and a screen reader would, with a
listener that reads each object it is told about (role, name, description, states, parent, children,
relations, text) started before the program: pages switched by clicks and keys, the Settings window opened
by its menu and its keys and closed by every way (Escape with and without the focus, the window manager's
close, Ctrl+W), file panels opened and cancelled (a path typed into "File name:" first, or not), pastes
from owners that answer once (xclip -loops 1) and from owners stopped (SIGSTOP) and let go later, clicks
and keys during a paste, the focus moved through the accessibility interface (grabFocus), contacts added
to and removed from the logbook, the program itself stopped for a moment while keys are typed, and a DX
feed from a loopback node. A test tool, not part of the suite; needs xvfb, dbus, at-spi2-core,
python3-pyatspi, xdotool and xclip, and runs in a session of its own (bus_session.py):

  tests/tools/random-session-over-atspi.py [--seed N] [--minutes M] [--out DIR] [BUILD_DIR]

The steps come from the seed alone (a failing seed replays the same steps; their timing is the machine's).
Each step is written to DIR/steps.log as it starts, with the wall clock the program's warnings carry too. Ends after M minutes (10 unless given), or at the
program's end or a sanitizer's report in its output, whichever comes first; prints one line:
"seed N: M.M min, S steps, R reports, W 'Accessible invalid' warnings, program ended|lived" and exits 1 when
there was a report or the program ended. The program's output is DIR/app.log. Only loopback is contacted:
no step presses a control that reaches another host.
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

REPORTS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer", "SUMMARY: UndefinedBehavior",
           "Segmentation fault", "Aborted")
# Fields that take a paste or keys, and where they are; and buttons that open a file panel.
FIELDS = [("Station", "Preset name"), ("Station", "Frequency in MHz"), ("DX Cluster", "Your callsign"),
          ("DX Cluster", "DX cluster transcript to parse locally"), ("Logbook", "Worked callsign"),
          ("Logbook", "Contact notes (optional)"), ("Logbook", "Search callsign, notes, radio, mode or frequency"),
          ("CAT Studio", "Inspect a CAT report")]
PANELS = [("Station", "Export presets…"), ("Station", "Import presets…"), ("Logbook", "Export ADI…"),
          ("Logbook", "Preview ADI import…"), ("Logbook", "Save JSON backup…"), ("Logbook", "Preview JSON backup…")]
KEYS = ["Tab", "shift+Tab", "Up", "Down", "Home", "End", "Escape", "Left", "Right", "Menu"]


# ---- the reading listener: a process of its own, started before the program -------------------------------

def listen(path):
    """Reads every object it is told about, as a screen reader does, and more: each failure is the object's
    end, and is let be. Writes one line per event taken to PATH."""
    import pyatspi
    out = open(path, "a", buffering=1)
    start = time.time()

    def read(acc):
        _ = acc.getRoleName(), acc.name, acc.description, acc.getState().getStates(), acc.getIndexInParent()
        parent = acc.parent
        if parent is not None:
            _ = parent.getRoleName(), parent.name
        for i in range(min(acc.childCount, 40)):
            child = acc.getChildAtIndex(i)
            if child is not None:
                _ = child.getRoleName(), child.name, child.getState().getStates()
        for relation in acc.getRelationSet():
            for i in range(relation.getNTargets()):
                target = relation.getTarget(i)
                if target is not None:
                    _ = target.name
        try:
            text = acc.queryText()
            _ = text.getText(0, min(text.characterCount, 200)), text.caretOffset
        except NotImplementedError:
            pass

    def on_event(event):
        at = time.time() - start
        try:
            read(event.source)
            if isinstance(event.any_data, pyatspi.Accessible):
                read(event.any_data)
            outcome = "read"
        except Exception as error:  # the object went, or the program did not answer in time
            outcome = type(error).__name__
        out.write(f"{at:9.3f} {event.type} {outcome}\n")

    pyatspi.Registry.registerEventListener(on_event, "object:state-changed", "object:property-change",
                                           "object:children-changed", "object:text-changed",
                                           "object:value-changed", "object:selection-changed",
                                           "object:active-descendant-changed", "focus:", "window:activate",
                                           "window:deactivate", "window:create", "window:destroy")
    out.write(f"{0:9.3f} LISTENING\n")
    pyatspi.Registry.start()


# ---- the driver ---------------------------------------------------------------------------------------------

class Driver:
    def __init__(self, session, rng, steps_log, node_port):
        import pyatspi
        from atspi_focus import application
        self.pyatspi = pyatspi
        self.session = session
        self.rng = rng
        self.steps = steps_log
        self.node_port = node_port
        self.app = application()
        self.owners = []  # clipboard owners started, stopped or not
        self.rows = {}  # sidebar row centres, by page
        self.page = "Station"
        self.contacts = 0

    # -- helpers --
    def note(self, text):
        now = time.time()
        self.steps.write(f"{time.strftime('%Y-%m-%d %H:%M:%S', time.localtime(now))}.{int(now * 1000) % 1000:03d} "
                         f"{text}\n")
        self.steps.flush()

    def x(self, *args, timeout=20):
        try:
            return subprocess.run(list(args), env=self.session.env, capture_output=True, text=True,
                                  timeout=timeout).stdout
        except subprocess.TimeoutExpired:
            return ""

    def key(self, *keys):
        self.x("xdotool", "key", "--delay", "30", *keys)

    def windows(self, name):
        return self.x("xdotool", "search", "--onlyvisible", "--name", name).split()

    def walk(self, showing=True):
        """Each object in the program's windows with its state and whether it shows; with SHOWING, what a
        hidden object holds is not walked (only what shows can hold what shows; a combo box's list is read
        shut)."""
        stack = [self.app]
        while stack:
            acc = stack.pop()
            try:
                state = acc.getState()
                shown = acc is self.app or state.contains(self.pyatspi.STATE_SHOWING)
                children = [acc.getChildAtIndex(i) for i in range(acc.childCount)] if shown or not showing else []
            except Exception:
                continue
            yield acc, state, shown
            stack.extend(child for child in children if child is not None)

    def find(self, name, roles=None, showing=True, startswith=False):
        """The shown objects named NAME (of ROLES), in the program's windows."""
        found = []
        for acc, state, shown in self.walk(showing):
            try:
                named = acc.name or ""
                if ((named.startswith(name) if startswith else named == name) and
                        (roles is None or acc.getRole() in roles) and
                        (not showing or state.contains(self.pyatspi.STATE_SHOWING))):
                    found.append(acc)
            except Exception:
                continue
        return found

    def focusables(self):
        roles = (self.pyatspi.ROLE_TEXT, self.pyatspi.ROLE_PUSH_BUTTON, self.pyatspi.ROLE_COMBO_BOX,
                 self.pyatspi.ROLE_CHECK_BOX, self.pyatspi.ROLE_SPIN_BUTTON, self.pyatspi.ROLE_TREE,
                 self.pyatspi.ROLE_LIST)
        found = []
        for acc, state, shown in self.walk():
            try:
                if shown and state.contains(self.pyatspi.STATE_FOCUSABLE) and acc.getRole() in roles:
                    found.append(acc)
            except Exception:
                continue
        return found

    def grab(self, acc):
        try:
            acc.queryComponent().grabFocus()
        except Exception:
            pass

    def press(self, acc):
        try:
            acc.queryAction().doAction(0)
        except Exception:
            pass

    def main_window(self):
        found = self.windows("^Velmo Varovoz$")
        return found[0] if found else None

    def give_focus_back(self):
        # No window manager: a closed window leaves the X focus on the root.
        window = self.main_window()
        if window:
            self.x("xdotool", "windowfocus", window)

    def learn_rows(self):
        from bus_session import PAGES
        for page in PAGES:
            out = self.x("/usr/bin/python3", os.path.join(HERE, "atspi_focus.py"), "where", page, timeout=120)
            if out.split():
                self.rows[page] = out.split()
        self.note(f"rows {sorted(self.rows)}")

    def go(self, page):
        if page in self.rows:
            self.x("xdotool", "mousemove", *self.rows[page], "click", "1")
            self.page = page
            time.sleep(0.3)

    # -- steps --
    def switch_page(self):
        if self.rng.random() < 0.6 or not self.rows:
            page = self.rng.choice(sorted(self.rows))
            self.note(f"click row {page}")
            self.go(page)
        else:
            keys = [self.rng.choice(["Up", "Down", "Home", "End"]) for _ in range(self.rng.randint(1, 4))]
            self.note(f"sidebar keys {keys}")
            for tree in self.find("Pages", [self.pyatspi.ROLE_TREE])[:1]:
                self.grab(tree)
            self.key(*keys)

    def settings(self):
        how = self.rng.choice(["menu action", "keys"])
        self.note(f"settings open by {how}")
        if how == "keys":
            self.give_focus_back()
            self.key("alt+f")
            time.sleep(0.3)
            self.key("s")
        else:
            for item in self.find("Settings…", [self.pyatspi.ROLE_MENU_ITEM], showing=False)[:1]:
                self.press(item)
        time.sleep(self.rng.uniform(0.2, 2.0))
        if self.rng.random() < 0.4:
            # Something inside first: its folder button's panel, or a field's focus.
            inside = self.rng.choice(["Open family logs", "Export all family logs…", "focus"])
            self.note(f"settings: {inside}")
            if inside == "focus":
                choices = [acc for acc in self.focusables() if self._in_window(acc, "Settings")]
                if choices:
                    self.grab(self.rng.choice(choices))
            else:
                for button in self.find(inside, [self.pyatspi.ROLE_PUSH_BUTTON])[:1]:
                    self.press(button)
                time.sleep(self.rng.uniform(0.2, 1.5))
                self.cancel_panel()
        if self.rng.random() < 0.3:
            # A press in the main window while the Settings window has the focus.
            self.note("settings: a row clicked behind it")
            if self.rows:
                self.go(self.rng.choice(sorted(self.rows)))
        self.close_settings()

    def _in_window(self, acc, title):
        try:
            up = acc
            while up is not None and up.getRole() != self.pyatspi.ROLE_APPLICATION:
                if up.getRole() in (self.pyatspi.ROLE_FRAME, self.pyatspi.ROLE_WINDOW, self.pyatspi.ROLE_DIALOG):
                    return (up.name or "") == title
                up = up.parent
        except Exception:
            pass
        return False

    def close_settings(self):
        found = self.windows("^Settings$")
        how = self.rng.choice(["Escape focused", "Escape unfocused", "window close", "ctrl+w", "leave open"])
        self.note(f"settings close by {how}")
        if not found or how == "leave open":
            return
        window = found[0]
        if how == "Escape focused":
            self.x("xdotool", "windowfocus", window)
            self.key("Escape")
        elif how == "Escape unfocused":
            self.give_focus_back()
            self.x("xdotool", "key", "--window", window, "Escape")
        elif how == "window close":
            self.x("/usr/bin/python3", os.path.join(HERE, "x_close.py"), window)
        else:
            self.x("xdotool", "windowfocus", window)
            self.key("ctrl+w")
        time.sleep(0.3)
        self.give_focus_back()

    def cancel_panel(self):
        # Whatever panel shows: typed into, then cancelled or closed.
        for _ in range(10):
            panels = [w for w in self.x("xdotool", "search", "--onlyvisible", "--name", ".").split()
                      if w != self.main_window() and self.x("xdotool", "getwindowname", w).strip() not in
                      ("Velmo Varovoz", "Settings", "")]
            if panels:
                break
            time.sleep(0.3)
        else:
            return
        panel = panels[-1]
        self.x("xdotool", "windowfocus", panel)
        if self.rng.random() < 0.5:
            path = self.rng.choice(["/tmp/", "/usr/share/doc/", "/proc/self/", "/nonexistent/folder/file.adi",
                                    os.path.join(self.session.env["HOME"], "")])
            self.note(f"panel: typed {path}")
            self.x("xdotool", "type", "--delay", "25", path)
            time.sleep(self.rng.uniform(0.1, 1.0))
        how = self.rng.choice(["Escape", "Escape", "window close"])
        self.note(f"panel closed by {how}")
        if how == "Escape":
            self.key("Escape")
        else:
            self.x("/usr/bin/python3", os.path.join(HERE, "x_close.py"), panel)
        time.sleep(0.3)
        self.give_focus_back()

    def panel(self):
        page, button = self.rng.choice(PANELS)
        self.note(f"panel {button} on {page}")
        self.go(page)
        for found in self.find(button, [self.pyatspi.ROLE_PUSH_BUTTON])[:1]:
            if self.rng.random() < 0.5:
                self.press(found)
            else:
                self.grab(found)
                self.key("space")
        time.sleep(self.rng.uniform(0.2, 2.0))
        self.cancel_panel()

    def own_clipboard(self, text, stop):
        owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-loops", "1", "-i"], env=self.session.env,
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        owner.stdin.write(text.encode())
        owner.stdin.close()
        time.sleep(0.2)
        if stop:
            owner.send_signal(signal.SIGSTOP)
        self.owners.append(owner)
        return owner

    def let_go(self, owner):
        try:
            owner.send_signal(signal.SIGCONT)
            if self.rng.random() < 0.5:
                owner.kill()
        except ProcessLookupError:
            pass

    def paste(self):
        page, name = self.rng.choice(FIELDS)
        stop = self.rng.random() < 0.6
        size = self.rng.choice([5, 40, 2000, 200_000])
        text = ("Q1ABC line\n" * (size // 11 + 1))[:size]
        self.note(f"paste {size} characters into {name} on {page}, owner {'stopped' if stop else 'answering'}")
        self.go(page)
        for field in self.find(name, [self.pyatspi.ROLE_TEXT])[:1]:
            self.grab(field)
        owner = self.own_clipboard(text, stop)
        how = self.rng.choice(["ctrl+v", "ctrl+v", "menu", "bus"])
        if how == "bus":
            for field in self.find(name, [self.pyatspi.ROLE_TEXT])[:1]:
                try:
                    field.queryEditableText().pasteText(0)
                except Exception:
                    pass
        elif how == "menu":
            self.key("shift+F10")
            time.sleep(0.3)
            self.key("p")
        else:
            self.key("ctrl+v")
        during = self.rng.choice(["keys", "click", "second paste", "nothing"])
        self.note(f"paste by {how}, during it: {during}")
        if during == "keys":
            self.x("xdotool", "type", "--delay", "0", "xyz")
        elif during == "click" and self.rows:
            self.x("xdotool", "mousemove", *self.rows[self.rng.choice(sorted(self.rows))], "click", "1")
        elif during == "second paste":
            self.key("ctrl+v")
        time.sleep(self.rng.uniform(0.1, 6.5))
        self.let_go(owner)
        time.sleep(0.3)

    def grab_focus(self):
        choices = self.focusables()
        if not choices:
            return
        target = self.rng.choice(choices)
        try:
            self.note(f"grabFocus {target.getRoleName()} '{target.name}'")
        except Exception:
            self.note("grabFocus (gone)")
        self.grab(target)

    def add_contact(self):
        self.contacts += 1
        call = f"Q{self.rng.randint(0, 9)}R{self.contacts:03d}"
        self.note(f"add contact {call}")
        self.go("Logbook")
        for field in self.find("Worked callsign", [self.pyatspi.ROLE_TEXT])[:1]:
            self.grab(field)
            self.x("xdotool", "type", "--delay", "20", call)
        for field in [f for f in self.find("Frequency in MHz", [self.pyatspi.ROLE_TEXT])][:1]:
            self.grab(field)
            self.x("xdotool", "type", "--delay", "20", "7.074")
        for button in self.find("Save contact", [self.pyatspi.ROLE_PUSH_BUTTON])[:1]:
            self.press(button) if self.rng.random() < 0.5 else (self.grab(button), self.key("space"))

    def remove_contact(self):
        self.go("Logbook")
        buttons = self.find("Remove contact", [self.pyatspi.ROLE_PUSH_BUTTON], startswith=True)
        if not buttons:
            self.note("remove contact: none shown")
            return
        button = self.rng.choice(buttons)
        try:
            self.note(f"remove '{button.name}'")
        except Exception:
            return
        self.grab(button)
        self.key("space")
        time.sleep(self.rng.uniform(0.2, 1.0))
        self.key(self.rng.choice(["space", "Escape", "Return"]))
        time.sleep(0.3)
        self.give_focus_back()

    def keys(self):
        keys = [self.rng.choice(KEYS) for _ in range(self.rng.randint(1, 8))]
        self.note(f"keys {keys}")
        self.key(*keys)

    def stopped_program(self):
        seconds = self.rng.uniform(0.3, 1.5)
        self.note(f"program stopped {seconds:.1f} s while keys are typed")
        pid = self.session.app.pid
        os.kill(pid, signal.SIGSTOP)
        try:
            self.x("xdotool", "type", "--delay", "0", "ab")
            self.key(self.rng.choice(KEYS))
            time.sleep(seconds)
        finally:
            os.kill(pid, signal.SIGCONT)

    def dx(self):
        self.go("DX Cluster")
        connected = self.find("Disconnect", [self.pyatspi.ROLE_PUSH_BUTTON])
        if connected and self.rng.random() < 0.5:
            self.note("dx disconnect")
            self.press(connected[0])
            return
        if connected:
            self.note("dx: left connected")
            return
        self.note("dx connect to the loopback node")
        for name, text in (("Cluster host", "127.0.0.1"), ("TCP port", str(self.node_port)),
                           ("Your callsign", "Q9TEST")):
            for field in self.find(name, [self.pyatspi.ROLE_TEXT])[:1]:
                try:
                    field.queryEditableText().setTextContents(text)
                except Exception:
                    pass
        for button in self.find("Connect", [self.pyatspi.ROLE_PUSH_BUTTON])[:1]:
            self.press(button)

    def pause(self):
        seconds = self.rng.uniform(0.1, 3.0)
        self.note(f"pause {seconds:.1f} s")
        time.sleep(seconds)

    def step(self):
        steps = [(self.switch_page, 18), (self.settings, 10), (self.panel, 8), (self.paste, 10),
                 (self.grab_focus, 14), (self.add_contact, 6), (self.remove_contact, 5), (self.keys, 14),
                 (self.stopped_program, 3), (self.dx, 4), (self.pause, 8)]
        choice = self.rng.choices([s for s, _ in steps], [w for _, w in steps])[0]
        choice()

    def end_owners(self):
        for owner in self.owners:
            try:
                owner.send_signal(signal.SIGCONT)
                owner.kill()
                owner.wait(timeout=5)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                pass


def reports_in(log):
    try:
        text = open(log, errors="replace").read()
    except OSError:
        return 0, 0
    return sum(text.count(r) for r in REPORTS), text.count("Accessible invalid")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=os.path.join(os.path.dirname(os.path.dirname(HERE)), "build"))
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--minutes", type=float, default=10)
    parser.add_argument("--out", default=None)
    args = parser.parse_args()

    from bus_session import Session, program_of, wait_for
    program = program_of(args.build)
    node_program = os.path.join(os.path.abspath(args.build), "tests", "dxcluster", "dx_cluster_test_node")
    out = os.path.abspath(args.out or f"/tmp/random-session-{args.seed}")
    os.makedirs(out, exist_ok=True)
    rng = random.Random(args.seed)
    steps_log = open(os.path.join(out, "steps.log"), "w")
    node = None
    if os.access(node_program, os.X_OK):
        node_out = open(os.path.join(out, "node.port"), "w")
        node = subprocess.Popen([node_program, os.path.join(HERE, "..", "dxcluster", "transcripts",
                                                            "spot_trickle.txt")],
                                stdout=node_out, stderr=subprocess.DEVNULL)
        wait_for(30, "the loopback node's port", lambda: open(os.path.join(out, "node.port")).read().strip())
    node_port = open(os.path.join(out, "node.port")).read().strip() if node else "7300"

    began = time.time()
    steps = 0
    ended = False
    # The program's warnings carry the wall clock, to be set beside the steps.
    os.environ["QT_MESSAGE_PATTERN"] = "%{time yyyy-MM-dd hh:mm:ss.zzz} %{if-category}%{category}: %{endif}%{message}"
    with Session() as session:
        listener_log = os.path.join(out, "listener.log")
        listener = subprocess.Popen(["/usr/bin/python3", os.path.abspath(__file__), "--listen", listener_log],
                                    env=session.env, stderr=open(listener_log + ".err", "w"))
        wait_for(30, "the listener's start",
                 lambda: os.path.exists(listener_log) and "LISTENING" in open(listener_log).read())
        session.start_program(program, seconds=180)
        app_log = os.path.join(session.dir, "app.log")
        os.environ["ATSPI_ANSWER_S"] = "20"
        os.environ.update({k: v for k, v in session.env.items() if k in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY")})
        driver = Driver(session, rng, steps_log, node_port)
        driver.learn_rows()
        try:
            while time.time() - began < args.minutes * 60:
                steps += 1
                driver.note(f"step {steps}")
                driver.step()
                if session.app.poll() is not None:
                    ended = True
                    break
                if reports_in(app_log)[0]:
                    break
        finally:
            driver.end_owners()
            listener.terminate()
            if not ended:
                session.stop_program()
            shutil.copy(app_log, os.path.join(out, "app.log"))
            if node:
                node.terminate()
    reports, invalid = reports_in(os.path.join(out, "app.log"))
    print(f"seed {args.seed}: {(time.time() - began) / 60:.1f} min, {steps} steps, {reports} reports, "
          f"{invalid} 'Accessible invalid' warnings, program {'ended' if ended else 'lived'}")
    sys.exit(1 if reports or ended else 0)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--listen":
        listen(sys.argv[2])
    else:
        main()
