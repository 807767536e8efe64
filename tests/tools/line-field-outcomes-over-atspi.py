#!/usr/bin/python3
"""Pastes, bus edits and typing past the limit in the running program's line fields ("Your callsign" on
FT8 / FT4, "Cluster host" on the DX page, "Preset name" on Station, the Logbook's search), counting how often each outcome is told
on the accessibility bus, in a session of its own (bus_session.py). A test tool, not part of the suite; needs
xclip, xdotool, python3-pyatspi and a build with its test owner (scripts/build.sh velmo-varovoz
velmo_x_selection_owner):

  tests/tools/line-field-outcomes-over-atspi.py [--client reading|quiet] [--only PARTS] [--strace] [BUILD_DIR]

  paste   into each field, by `xdotool key --delay 0 ctrl+v BackSpace×3 x y z` (and by the Menu key, P, then the
          same keys): from
          xclip -loops 1 with 2 MB, N+1, 16×N, 20 MB in CR LF lines, 20 MB with a LF every 37 characters and a
          hostile text (control characters,
          bidi overrides, NULs, a 100,000-character line); from an xclip stopped before it answers; from an
          owner that sends part of its text and is then stopped; from increments that never end
  twice   Ctrl+V Ctrl+V x y z from the stopped xclip, and the program stopped (SIGSTOP) 1 s while
          Ctrl+V BackSpace×3 x y z are typed (xclip -loops 1, 2 MB)
  bus     EditableText.setTextContents of 2 MB, N+1 and 16×N characters and insertText of N+1 and 16×N into each
          field and into the Logbook's "Contact notes (optional)" and the DX transcript
  used    each field (and the notes and the transcript) given a value by setTextContents, then by insertText, and
          its action pressed over the bus (Save preset, Connect, Parse spots, Save contact; the search as it is
          typed): what the program did with it
  typed   N-2 characters set, then 10 letters typed 30 ms apart, a 2-s pause, 5 more: "Cut to fit" told per burst
  menu    the field's context menu (and the Logbook's "Contact notes (optional)" box's) opened by the Menu key, Shift+F10
          or the right button and closed by Escape with x y z typed in the same xdotool call (--delay 0), 3 times
          each: whether every "xyz" landed, in order

For each: when "xyz" landed after the keys (and whether after the pasted text), the field's length and what it
says, how many times the field's description changed on the bus meanwhile and to what, and the window's longest
silence (a probe asks it every 50 ms). PASTES=LABEL,... keeps the paste part to those inputs. --client reading (the default) runs a listener that reads every object
it is told about, as a screen reader does; quiet, a client that listens and reads nothing. --strace runs the
program under strace -f (file and descriptor calls) and counts the calls its window's thread made on the
program's own files (its data and settings folders) after its window showed; the bound is 0.
"""
import argparse
import importlib.machinery
import os
import re
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FIELDS = [("FT8 / FT4", "Your callsign", 24), ("DX Cluster", "Cluster host", 253), ("Station", "Preset name", 40),
          ("Logbook", "Search callsign, notes, radio, mode or frequency", 200)]
# Text areas, given texts over the bus only (the transcript's limit is in bytes; its texts here are ASCII).
AREAS = [("Logbook", "Contact notes (optional)", 1_000), ("DX Cluster", "DX cluster transcript to parse locally", 200_000)]
# FIELD=NAME keeps the tool to that field.
FIELDS = [f for f in FIELDS if f[1] == os.environ.get("FIELD", f[1])]
PARTS = ["paste", "twice", "bus", "used", "typed", "menu"]
LINE = "DX de Q2XYZ:    14074.0  Q1ABC       FT8 -12 dB       1200Z\r\n"
# With SHOT set to a folder, the screen after these pastes is saved there.
SHOTS = {("Your callsign", "once", "hostile", "ctrl+v"): "op-paste-hostile-callsign",
         ("Cluster host", "stopped", "", "menu"): "op-paste-menu-stopped-owner-host",
         ("Preset name", "stalls", "", "ctrl+v"): "op-paste-stalled-owner-preset-name",
         ("Preset name", "once", "20 MB in lines", "ctrl+v"): "op-paste-20mb-lines-preset-name"}
# Typed after Ctrl+V: kept in order, they take the paste's last three characters back and add "xyz"; run before it,
# they leave "xyz" ahead of the pasted text.
BACK_XYZ = ["BackSpace", "BackSpace", "BackSpace", "x", "y", "z"]
HOSTILE = ("Q1\x01\x07\x1b[31mAB\u202eC\u202d\u2066D\u2069\x00\x00E\x7f\u200f" + "W" * 100_000 + "\r\nnext\x00")


def fail(sentence):
    sys.exit(f"{os.path.basename(sys.argv[0])}: {sentence}")


def told(log, start, end):
    """The description changes the counter heard between START and END: (count, the texts in turn)."""
    texts = []
    for line in open(log, encoding="utf-8", errors="replace"):
        at, _, text = line.rstrip("\n").partition(" ")
        if start <= float(at) <= end:
            texts.append(text)
    return len(texts), texts


def counter(log):
    """Logs each description change the program sends: with the reading client, the text it then has (asked of
    the program); with the quiet one, only its time."""
    import pyatspi
    out = open(log, "a", buffering=1)
    reads = os.environ.get("CLIENT") == "reading"

    def on_change(event):
        at = time.time()
        try:
            text = repr(event.source.description[:90]) if reads else "?"
        except Exception:  # the object went, or the program did not answer
            text = "(no answer)"
        out.write(f"{at:.3f} {text}\n")

    pyatspi.Registry.registerEventListener(on_change, "object:property-change:accessible-description")
    pyatspi.Registry.start()


class Owner:
    def __init__(self, build, kind, text=""):
        self.kind = kind
        if kind in ("once", "stopped"):
            command = ["xclip", "-selection", "clipboard", "-i", "-quiet"] + (["-loops", "1"] if kind == "once"
                                                                              else [])
            self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
            self.process.stdin.write(text.encode())
            self.process.stdin.close()
            time.sleep(0.5 + len(text) / 40e6)
            if kind == "stopped":
                self.process.send_signal(signal.SIGSTOP)
        else:
            args = {"stalls": ["slow", "100", "1000"], "endless": ["endless"]}[kind]
            owner = os.path.join(build, "tests", "common", "velmo_x_selection_owner")
            self.process = subprocess.Popen([owner] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            if self.process.stdout.readline().strip() != b"owning":
                fail(f"the owner {args} did not take the clipboard")

    def asked(self):
        """After the keys: the stalling owner sends a few increments, then stops answering."""
        if self.kind == "stalls":
            time.sleep(0.5)
            self.process.send_signal(signal.SIGSTOP)

    def end(self):
        self.process.send_signal(signal.SIGCONT)
        self.process.kill()
        self.process.wait()


def inside(build, parts):
    from atspi_long_texts import shown_field
    pastes = __import__("importlib.machinery").machinery.SourceFileLoader(
        "pastes", os.path.join(HERE, "pastes-over-atspi.py")).load_module()
    pid = int(os.environ["APP_PID"])
    alive = lambda: os.path.exists(f"/proc/{pid}") and open(f"/proc/{pid}/stat").read().split()[2] != "Z"
    run_dir = os.environ["XDG_RUNTIME_DIR"]
    probe_log, told_log = os.path.join(run_dir, "probe.log"), os.path.join(run_dir, "told.log")
    open(probe_log, "w").close()
    open(told_log, "w").close()
    helpers = [subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "pastes-over-atspi.py"), "--probe",
                                 probe_log, str(pid)]),
               subprocess.Popen(["/usr/bin/python3", os.path.abspath(__file__), "--counter", told_log])]
    if os.environ.get("CLIENT") == "reading":
        helpers.append(subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "atspi_focus.py"), "watch",
                                         told_log + ".reader", "--reads"], stderr=subprocess.DEVNULL))
    time.sleep(3)
    current = {"page": None}

    def text_of(acc):
        face = acc.queryText()
        return face.getText(0, face.characterCount)

    def focus(page, name):
        if current["page"] != page:
            pastes.open_page(page)
            current["page"] = page
        acc = shown_field(name) or fail(f"no shown field named {name!r}")
        current["emptied"] = time.time()
        acc.queryEditableText().setTextContents("")
        acc.queryComponent().grabFocus()
        time.sleep(0.6)
        return acc

    def report(label, acc, start, landed, pasted_first=None):
        time.sleep(0.8)
        end = time.time()
        if not alive():
            fail(f"the program ended: {label}")
        text = text_of(acc)
        count, texts = told(told_log, start, end)
        before = told(told_log, current["emptied"], start)[1]
        order = "" if not pasted_first else (" after the paste" if pasted_first(text) else " BEFORE the paste")
        where = (f"xyz landed {landed - start:.2f} s{order}; " if landed else
                 "" if pasted_first is False else "xyz never landed; ")
        print(f"  {label}: {where}holds {len(text)} ({text[:16]!r}…{text[-6:]!r}), says "
              f"{acc.description or 'nothing'!r}; told {count}× {texts} (as it was emptied: {before}); longest silence "
              f"{pastes.longest_silence(probe_log, start, end):.2f} s", flush=True)

    def wait_xyz(acc, start, seconds=15):
        while time.time() < start + seconds and alive():
            if text_of(acc).endswith("xyz"):
                return time.time()
            time.sleep(0.03)
        return None

    if "paste" in parts:
        print("Pastes, then x y z typed at once:")
        for page, name, limit in FIELDS:
            inputs = [("2 MB", "Q1ABC" * 400_000), (f"N+1={limit + 1}", "Q" * (limit + 1)),
                      (f"16N={16 * limit}", "Q" * (16 * limit)), ("20 MB in lines", LINE * (20_000_000 // len(LINE))),
                      ("20 MB in LF every 37", ("Q" * 36 + "\n") * (20_000_000 // 37)), ("hostile", HOSTILE)]
            cases = [("once", label, text, way) for label, text in inputs for way in ("ctrl+v",)]
            cases += [("once", "2 MB", inputs[0][1], "menu")]
            cases += [(kind, "", "Q1ABC", way) for kind in ("stopped", "stalls", "endless") for way in ("ctrl+v", "menu")]
            # PASTES=LABEL,... keeps the paste part to those inputs (a label, or the owner's kind for the others).
            wanted = os.environ.get("PASTES")
            cases = [c for c in cases if not wanted or (c[1] or c[0]) in wanted.split(",")]
            for kind, label, text, way in cases:
                acc = focus(page, name)
                owner = Owner(build, kind, text)
                start = time.time()
                if way == "ctrl+v":
                    subprocess.run(["xdotool", "key", "--delay", "0", "ctrl+v"] + BACK_XYZ, check=True)
                else:
                    subprocess.run(["xdotool", "key", "--delay", "0", "Menu", "p"] + BACK_XYZ, check=True)
                owner.asked()
                landed = wait_xyz(acc, start)
                owner.end()
                # Nothing pasted, the keys alone are right: "xyz".
                after = (lambda t: t != "xyz" and t.endswith("xyz")) if kind in ("once", "endless") else None
                report(f"{name}, {kind} {label}, {way}", acc, start, landed, after)
                shot = SHOTS.get((name, kind, label, way))
                if shot:
                    pastes.shot(shot)

    if "twice" in parts:
        print("Ctrl+V twice, and the program stopped while keys are typed:")
        for page, name, limit in FIELDS:
            acc = focus(page, name)
            owner = Owner(build, "stopped", "Q1ABC")
            start = time.time()
            subprocess.run(["xdotool", "key", "--delay", "0", "ctrl+v", "ctrl+v", "x", "y", "z"], check=True)
            landed = wait_xyz(acc, start)
            owner.end()
            report(f"{name}, stopped xclip, Ctrl+V Ctrl+V x y z", acc, start, landed)
            acc = focus(page, name)
            owner = Owner(build, "once", "Q1ABC" * 400_000)
            start = time.time()
            os.kill(pid, signal.SIGSTOP)
            subprocess.run(["xdotool", "key", "--delay", "0", "ctrl+v"] + BACK_XYZ, check=True)
            time.sleep(1)
            os.kill(pid, signal.SIGCONT)
            landed = wait_xyz(acc, start)
            owner.end()
            report(f"{name}, program stopped 1 s over Ctrl+V BS BS BS x y z (2 MB, xclip -loops 1)", acc, start, landed,
                   lambda t: t != "xyz" and t.endswith("xyz"))

    if "bus" in parts:
        print("EditableText over the bus:")
        for page, name, limit in FIELDS + AREAS:
            for how, text in (("setTextContents 2 MB on one line", "Q1ABC" * 400_000),
                              (f"setTextContents N+1={limit + 1}", "Q" * (limit + 1)),
                              (f"setTextContents 16N={16 * limit}", "Q" * (16 * limit)),
                              (f"insertText N+1={limit + 1}", "Q" * (limit + 1)),
                              (f"insertText 16N={16 * limit}", "Q" * (16 * limit))):
                acc = focus(page, name)
                start = time.time()
                edit = acc.queryEditableText()
                answer = edit.setTextContents(text) if how.startswith("set") else edit.insertText(0, text, len(text))
                took = time.time() - start
                report(f"{name}, {how} (answered {answer} in {took * 1000:.0f} ms)", acc, start, None, False)

    if "used" in parts:
        print("Set (or inserted) over the bus, then the control's action pressed over the bus: the value used:")
        import pyatspi
        from atspi_long_texts import own_application

        def set_or_insert(page, name, text, how):
            acc = focus(page, name)
            edit = acc.queryEditableText()
            ok = edit.setTextContents(text) if how == "set" else edit.insertText(0, text, len(text))
            return acc, ok

        def press(name):
            for _ in range(3):  # a button redrawn while we walked is looked for again
                try:
                    for acc, _ in pastes_walk():
                        if acc.name == name and acc.getRole() == pyatspi.ROLE_PUSH_BUTTON and \
                                acc.getState().contains(pyatspi.STATE_SHOWING):
                            return acc.queryAction().doAction(0)
                except Exception:
                    time.sleep(0.3)
            fail(f"no shown button named {name!r}")

        def pastes_walk():
            from atspi_focus import walk
            return walk(own_application())

        def said(word, editable=False):
            return [f"{acc.getRoleName()} {acc.name!r}" + (f" | {acc.description!r}" if acc.description else "")
                    for acc, _ in pastes_walk()
                    if acc.getState().contains(pyatspi.STATE_SHOWING)
                    and editable == acc.getState().contains(pyatspi.STATE_EDITABLE)
                    and word in (acc.name or "") + (acc.description or "")]

        for how in ("set", "insert"):
            word = f"Bus{how.title()}Name"
            name, ok = set_or_insert("Station", "Preset name", word, how)
            set_or_insert("Station", "Frequency in MHz", "14.2", how)
            press("Save preset")
            time.sleep(1.5)
            print(f"  Preset name {how} {word!r} (answered {ok}), Save preset: field shows {text_of(name)!r}; "
                  f"shown elsewhere: {said(word)[:3]}", flush=True)

            host = f"127.0.0.{2 if how == 'set' else 3}"
            set_or_insert("DX Cluster", "Cluster host", host, how)
            set_or_insert("DX Cluster", "TCP port", "9", how)
            call = f"Q{2 if how == 'set' else 3}BUS"
            set_or_insert("DX Cluster", "Your callsign", call, how)
            press("Connect")
            time.sleep(2)
            print(f"  Cluster host {how} {host!r}, Your callsign {call!r}, Connect: page says "
                  f"{[t for t in said('onnect') if 'push button' not in t][:3]}", flush=True)
            pastes.shot(f"op-paste-bus-{how}-connect")

            # Spotted now: the page lists the last hour's spots unless told otherwise.
            line = (f"DX de Q2XYZ:    14074.0  Q{4 if how == 'set' else 5}TRN       FT8 -12 dB       "
                    f"{time.strftime('%H%MZ', time.gmtime())}\n")
            set_or_insert("DX Cluster", "DX cluster transcript to parse locally", line, how)
            press("Parse spots")
            time.sleep(1)
            print(f"  DX transcript {how}, Parse spots: spot call shown: {said(line[25:30])[:3]}", flush=True)

            callsign = f"Q{6 if how == 'set' else 7}NOTE"
            note = f"note{how}ed over the bus"
            set_or_insert("Logbook", "Worked callsign", callsign, how)
            set_or_insert("Logbook", "Frequency in MHz", "14.074", how)
            notes, ok = set_or_insert("Logbook", "Contact notes (optional)", note, how)
            press("Save contact")
            time.sleep(2)
            print(f"  Contact notes {how} (answered {ok}), Save contact: shown with the note: {said(note)[:3]}",
                  flush=True)
            search, ok = set_or_insert("Logbook", "Search callsign, notes, radio, mode or frequency", callsign, how)
            time.sleep(1.5)
            print(f"  Logbook search {how} {callsign!r}: field shows {text_of(search)!r}; rows shown with it: "
                  f"{said(callsign)[:3]}; with the other: {said('Q6NOTE' if how == 'insert' else 'Q7NOTE')[:2]}",
                  flush=True)
            pastes.shot(f"op-paste-bus-{how}-search")

    if "typed" in parts:
        print("Typing past the limit, two bursts 2 s apart:")
        for page, name, limit in FIELDS:
            acc = focus(page, name)
            acc.queryEditableText().setTextContents("Q" * (limit - 2))
            time.sleep(0.5)
            acc.queryComponent().grabFocus()
            acc.queryText().setCaretOffset(limit - 2)
            time.sleep(0.5)
            start = time.time()
            subprocess.run(["xdotool", "type", "--delay", "30", "abcdefghij"], check=True)
            time.sleep(2)
            subprocess.run(["xdotool", "type", "--delay", "30", "klmno"], check=True)
            report(f"{name}, 10 then 5 letters past N-2", acc, start, None, False)

    if "menu" in parts:
        print("A context menu closed by Escape, x y z typed in the same instant:")
        notes = ("Logbook", "Contact notes (optional)", 0)  # a text box: Qt's own menu, deleted as it closes
        for page, name, limit in FIELDS + [notes for _ in ["notes"] if os.environ.get("FIELD", notes[1]) == notes[1]]:
            for opener in ("Menu", "shift+F10", "right button"):
                acc = focus(page, name)
                start = time.time()
                for _ in range(3):
                    if opener == "right button":
                        box = acc.queryComponent().getExtents(0)
                        keys = ["mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2), "click", "3",
                                "key", "--delay", "0"]
                    else:
                        keys = ["key", "--delay", "0", opener]
                    subprocess.run(["xdotool"] + keys + ["Escape", "x", "y", "z"], check=True)
                    time.sleep(0.4)
                landed = wait_xyz(acc, start, 5) if text_of(acc) == "xyz" * 3 else None
                report(f"{name}, {opener} then Escape x y z, 3 times ({text_of(acc)!r})", acc, start, landed, False)
                if opener == "right button":
                    pastes.shot("op-menu-closed-keys-landed-" + name.split(" (")[0].lower().replace(" ", "-"))

    for helper in helpers:
        helper.terminate()
        helper.wait()
    return 0


def main():
    if len(sys.argv) >= 2 and sys.argv[1] in ("--inside", "--counter"):
        sys.path.insert(0, HERE)
        if sys.argv[1] == "--counter":
            return counter(sys.argv[2])
        return inside(sys.argv[2], sys.argv[3].split(","))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--client", choices=["reading", "quiet"], default="reading")
    parser.add_argument("--only", default=",".join(PARTS))
    parser.add_argument("--strace", action="store_true")
    parser.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "..", "build"))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    sys.path.insert(0, HERE)
    from bus_session import Session, load, program_of, require
    require("xclip", "xdotool", "Xvfb")
    if not os.access(os.path.join(build, "tests", "common", "velmo_x_selection_owner"), os.X_OK):
        fail("no test owner in the build (scripts/build.sh velmo_x_selection_owner)")
    program = program_of(build)
    window = importlib.machinery.SourceFileLoader("window", os.path.join(HERE, "measure-window-thread.py")).load_module()
    with Session() as session:
        if args.strace:
            program = window.wrapper(session, build, ["-tt", "-y", "-e", "trace=%file,%desc"], "calls.log")
        shown_at = session.start_program(program, seconds=120)
        pid = window.program_pid(session)
        session.settle()
        env = {**session.env, "APP_PID": str(pid), "CLIENT": args.client}
        print(f"client: {args.client}; load at the start {load()}", flush=True)
        done = subprocess.run(["/usr/bin/python3", os.path.abspath(__file__), "--inside", build, args.only], env=env)
        print(f"load at the end {load()}", flush=True)
        if args.strace:
            session.stop_program()
            own_calls(os.path.join(session.dir, "calls.log"), pid, shown_at, session, window)
        return done.returncode


def own_calls(log, pid, shown_at, session, window):
    """Prints the calls the window's thread (PID) made on the program's own files after SHOWN_AT."""
    import collections
    local = time.localtime(shown_at)
    shown_s = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + (shown_at % 1)
    own = [session.env["XDG_DATA_HOME"], session.env["XDG_CONFIG_HOME"]]
    counted, thread_calls = collections.Counter(), 0
    for line in open(log, errors="replace"):
        m = window.FILE_CALL.match(line)
        if not m or int(m.group(1)) != pid:
            continue
        if int(m.group(2)) * 3600 + int(m.group(3)) * 60 + float(m.group(4)) < shown_s:
            continue
        thread_calls += 1
        paths = re.findall(r'"([^"]*)"', m.group(6)) + re.findall(r"<([^>]*)>", m.group(6))
        for path in paths:
            if any(path.startswith(folder) for folder in own):
                counted[(m.group(5), path.replace(session.dir, "$SESSION"))] += 1
    if not thread_calls:
        fail(f"strace recorded no call of the window's thread {pid} after the window showed")
    print(f"window's thread {pid}: {thread_calls} file and descriptor calls after its window showed, "
          f"{sum(counted.values())} on the program's own files (bound 0)")
    for (name, path), n in counted.most_common():
        print(f"  {n:5d}  {name}  {path}")


if __name__ == "__main__":
    sys.exit(main())
