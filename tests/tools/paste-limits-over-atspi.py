#!/usr/bin/python3
"""Pastes into the running program from clipboard owners that answer slowly, endlessly or never, in a session
of its own (bus_session.py), and times what the operator meets. A test tool, not part of the suite; needs
xclip, xdotool, python3-pyatspi and a build with its test peers (scripts/build.sh velmo-varovoz
velmo_x_selection_owner):

  tests/tools/paste-limits-over-atspi.py [--runs N] [--only PARTS] [BUILD_DIR]

  held    Ctrl+V into the DX page's "Cluster host", then "typed" typed at once, from each owner: increments
          that never end, 20 increments 1 s apart, 6 increments 4.5 s apart, an xclip stopped before it
          answers, an owner that never answers; and the first and last into the DX transcript: what the
          field says 2 s into the paste, how long the typed keys waited (from the last one typed to the field
          holding it), what the field kept and said, and the window's longest silence on the bus (a probe
          asks it every 50 ms)
  menu    "Cluster host"'s context menu opened by the Menu key, by Shift+F10 and by the right button, the owner
          an xclip stopped before it answers: the window's longest silence as the menu opens (2 s), then as its
          Paste is pressed (P) and until the field holds the text, the owner going on 1.5 s later; what the
          field holds and says (SHOT set: the open menu saved as line-field-context-menu.png)
  burst   `xdotool key --delay 0 ctrl+v z z z`, the owner (xclip) stopped 1.5 s, N times (3 unless given)
          with the bridge on and a screen reader's listeners (events, each read as it comes, and keys, each
          taking KEY_TAKES s, 0.05 unless set), with the bridge on and a client listening to events that reads
          nothing, and with the bridge off: the field's text, read back by a copy
  closew  Ctrl+V z z z Ctrl+W in a second window, the owner stopped 1.5 s, the screen reader's listeners on: when
          the window closed, against the owner's answer
  bus     a paste over the bus (EditableText.PasteText) into the DX transcript from an owner that never
          answers: the call's answer, the window's longest silence, what the field said; then from xclip
  large   Ctrl+V of 20 MB of DX lines (CR LF) from xclip into "Cluster host", N times, and of one such line: when
          the field held it, the window's longest silence on the bus, and the CPU its thread spent meanwhile
          (the probe's answers included)
  double  with the screen reader's listeners on: Ctrl+V twice, then "typed", from an xclip stopped 1.5 s and from
          an owner that never answers: when the keys landed, what the field holds, and what it said in turn
  kept    with the screen reader's listeners on, N times each: `xdotool key --delay 0 ctrl+v x y z` from an owner
          that never answers; the same typed while the program is stopped (SIGSTOP) 1 s; and a letter under 31
          marks from xclip into "Your callsign", the program stopped 1 s while Ctrl+V and "xyz" are typed:
          whether the paste's outcome is still said once the keys landed, then taken back by a "d" typed later
  end     the end during a paste from an owner that never answers: SIGTERM, Ctrl+Q, File ▸ Quit by its keys
          (Alt+F, Q) and by the mouse, and the window's close as a window manager asks it (WM_DELETE_WINDOW),
          each timed from its sending (the click on Quit) to the process's end; then SIGTERM during a paste from
          increments that never end, from 20 increments 1 s apart and from an xclip stopped before it answers
"""
import argparse
import ctypes
import importlib.machinery
import os
import signal
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PARTS = ["held", "menu", "large", "burst", "closew", "double", "kept", "bus", "end"]
HOST = ("DX Cluster", "Cluster host")
CALLSIGN = ("FT8 / FT4", "Your callsign")
NO_ANSWER = "Nothing pasted: the program holding the clipboard did not answer."
MARKS_CUT = "Cut to fit: a letter here carries at most 30 combining marks."
TRANSCRIPT = ("DX Cluster", "DX cluster transcript to parse locally")
# How long the key listener takes over each key, as a screen reader echoing it does.
KEY_TAKES = float(os.environ.get("KEY_TAKES", "0.05"))


def fail(sentence):
    sys.exit(f"{os.path.basename(sys.argv[0])}: {sentence}")


def pastes_tool():
    return importlib.machinery.SourceFileLoader("pastes", os.path.join(HERE, "pastes-over-atspi.py")).load_module()


class Owner:
    """A clipboard owner: xclip with TEXT, or the build's own owner with ARGS; stopped or not."""

    def __init__(self, build, args=None, text="PASTE"):
        if args is None:
            self.process = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"],
                                            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
            self.process.stdin.write(text.encode())
            self.process.stdin.close()
            time.sleep(0.5)
        else:
            owner = os.path.join(build, "tests", "common", "velmo_x_selection_owner")
            self.process = subprocess.Popen([owner] + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            if self.process.stdout.readline().strip() != b"owning":
                fail(f"the owner {args} did not take the clipboard")

    def stop(self):
        self.process.send_signal(signal.SIGSTOP)

    def go_on(self):
        self.process.send_signal(signal.SIGCONT)

    def end(self):
        self.process.send_signal(signal.SIGCONT)
        self.process.kill()
        self.process.wait()


def send_close(window):
    """WM_DELETE_WINDOW to WINDOW, as a window manager asks a window to close."""
    xcb = ctypes.CDLL("libxcb.so.1")
    xcb.xcb_connect.restype = ctypes.c_void_p
    xcb.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    xcb.xcb_intern_atom.restype = ctypes.c_uint
    xcb.xcb_intern_atom.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint16, ctypes.c_char_p]
    xcb.xcb_intern_atom_reply.restype = ctypes.POINTER(ctypes.c_uint32 * 3)
    xcb.xcb_intern_atom_reply.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
    xcb.xcb_send_event.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint32,
                                   ctypes.c_char_p]
    xcb.xcb_flush.argtypes = [ctypes.c_void_p]
    xcb.xcb_disconnect.argtypes = [ctypes.c_void_p]
    connection = xcb.xcb_connect(os.environ["DISPLAY"].encode(), None)

    def atom(name):
        return xcb.xcb_intern_atom_reply(connection, xcb.xcb_intern_atom(connection, 0, len(name), name),
                                         None).contents[2]

    message = struct.pack("<BBHII5I", 33, 32, 0, int(window), atom(b"WM_PROTOCOLS"), atom(b"WM_DELETE_WINDOW"),
                          0, 0, 0, 0)
    xcb.xcb_send_event(connection, 0, int(window), 0, message)
    # A round trip before leaving: a loaded X server that reads a request and the connection's end together
    # drops the request.
    xcb.xcb_get_input_focus.restype = ctypes.c_uint
    xcb.xcb_get_input_focus.argtypes = [ctypes.c_void_p]
    xcb.xcb_get_input_focus_reply.restype = ctypes.c_void_p
    xcb.xcb_get_input_focus_reply.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p]
    ctypes.CDLL("libc.so.6").free(ctypes.c_void_p(
        xcb.xcb_get_input_focus_reply(connection, xcb.xcb_get_input_focus(connection), None)))
    xcb.xcb_disconnect(connection)


def inside(build, parts, runs):
    """The measurement, in the session's environment (APP_PID the program)."""
    import pyatspi
    from atspi_focus import walk
    from atspi_long_texts import own_application, shown_field
    pastes = pastes_tool()
    pid = int(os.environ["APP_PID"])
    alive = lambda: os.path.exists(f"/proc/{pid}") and open(f"/proc/{pid}/stat").read().split()[2] != "Z"

    def field(name):
        return shown_field(name) or fail(f"no shown field named {name!r}")

    def text_of(acc):
        face = acc.queryText()
        return face.getText(0, face.characterCount)

    def focus(page, name):
        pastes.open_page(page)
        acc = field(name)
        acc.queryEditableText().setTextContents("")
        acc.queryComponent().grabFocus()
        time.sleep(0.3)
        return acc

    log = os.path.join(os.environ["XDG_RUNTIME_DIR"], "probe.log")
    open(log, "w").close()
    prober = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "pastes-over-atspi.py"), "--probe", log,
                               str(pid)])
    time.sleep(1)

    if "held" in parts:
        print("Input held by a paste (Ctrl+V, then \"typed\" typed at once):")
        owners = [("increments that never end", ["endless"], HOST),
                  ("20 increments 1 s apart", ["slow", "1000", "20"], HOST),
                  ("6 increments 4.5 s apart", ["slow", "4500", "6"], HOST),
                  ("xclip stopped before it answers", None, HOST),
                  ("an owner that never answers", ["silent"], HOST),
                  ("an owner that never answers", ["silent"], TRANSCRIPT),
                  ("increments that never end", ["endless"], TRANSCRIPT)]
        for kind, args, (page, name) in owners:
            acc = focus(page, name)
            owner = Owner(build, args)
            if args is None:
                owner.stop()
            start = time.time()
            subprocess.run(["xdotool", "key", "ctrl+v"], check=True)
            subprocess.run(["xdotool", "type", "--delay", "30", "typed"], check=True)
            typed = time.time()
            landed, waiting = None, None
            while time.time() < start + 40 and alive():
                if waiting is None and time.time() > start + 2:
                    waiting = acc.description or "nothing"
                if "typed" in text_of(acc):
                    landed = time.time()
                    break
                time.sleep(0.02)
            time.sleep(0.5)
            end = time.time()
            owner.end()
            if not alive():
                fail(f"the program ended during the paste from {kind}")
            kept = text_of(acc)
            waited = f"{landed - typed:.2f} s (from Ctrl+V {landed - start:.2f} s)" if landed else "never landed"
            print(f"  {name}, {kind}: at 2 s the field says {waiting!r}; keys waited {waited}, the field holds {len(kept)} characters "
                  f"ending {kept[-12:]!r}, says {acc.description or 'nothing'!r}, longest silence "
                  f"{pastes.longest_silence(log, start, end):.2f} s", flush=True)

    if "menu" in parts:
        print("A line's context menu, the owner (xclip) stopped:")
        for way, keys in (("Menu key", ["key", "Menu"]), ("Shift+F10", ["key", "shift+F10"]),
                          ("right button", None)):
            acc = focus(*HOST)
            owner = Owner(build, None, text="Q1ABC.example")
            owner.stop()
            start = time.time()
            if keys:
                subprocess.run(["xdotool"] + keys, check=True)
            else:
                box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                subprocess.run(["xdotool", "mousemove", str(box.x + 10), str(box.y + box.height // 2), "click", "3"],
                               check=True)
            time.sleep(2)
            opened = time.time()
            if way == "Menu key":
                pastes.shot("line-field-context-menu")
            subprocess.run(["xdotool", "key", "p"], check=True)
            pressed = time.time()
            time.sleep(1.5)
            owner.go_on()
            while time.time() < pressed + 10 and "Q1ABC" not in text_of(acc):
                time.sleep(0.02)
            landed = time.time()
            time.sleep(0.3)
            owner.end()
            print(f"  {way}: longest silence as it opened {pastes.longest_silence(log, start, opened):.2f} s, as its "
                  f"Paste waited {pastes.longest_silence(log, pressed, landed):.2f} s; the field holds "
                  f"{text_of(acc)!r}, says {acc.description or 'nothing'!r}", flush=True)

    if "large" in parts:
        print("A 20-MB paste with line breaks into \"Cluster host\" (the line keeps 253 characters), and 60 "
              "characters for comparison:")
        line = "DX de Q2XYZ:    14074.0  Q1ABC       FT8 -12 dB       1200Z\r\n"
        tick = os.sysconf("SC_CLK_TCK")

        def window_cpu():
            fields = open(f"/proc/{pid}/task/{pid}/stat").read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / tick

        for name, text in (("20 MB", line * (20_000_000 // len(line) + 1)), ("60 characters", line)):
            silences, cpus = [], []
            for run in range(runs):
                acc = focus(*HOST)
                owner = Owner(build, None, text=text)
                time.sleep(1)
                cpu = window_cpu()
                start = time.time()
                subprocess.run(["xdotool", "key", "ctrl+v"], check=True)
                landed = None
                while time.time() < start + 40 and alive():
                    if len(text_of(acc)) >= min(253, len(text) - 2):
                        landed = time.time()
                        break
                    time.sleep(0.02)
                time.sleep(1)
                silence = pastes.longest_silence(log, start, time.time())
                cpus.append(window_cpu() - cpu)
                owner.end()
                if not alive():
                    fail("the program ended during the paste")
                silences.append(silence)
                print(f"  {name}, run {run + 1}: the field held the text "
                      f"{'%.2f s after Ctrl+V' % (landed - start) if landed else 'never'}, "
                      f"{len(text_of(acc))} characters, says {acc.description or 'nothing'!r}; longest silence "
                      f"{silence:.2f} s; the window's thread's CPU over those {time.time() - start:.1f} s "
                      f"{cpus[-1]:.2f} s", flush=True)
            print(f"  {name}: longest silence {min(silences):.2f}–{max(silences):.2f} s, the window's thread's CPU "
                  f"{min(cpus):.2f}–{max(cpus):.2f} s over {runs} runs (load {os.getloadavg()[0]:.0f})", flush=True)

    if "bus" in parts:
        print("A paste over the bus (EditableText.PasteText) into the DX transcript:")
        for kind, args in (("an owner that never answers", ["silent"]), ("xclip", None)):
            acc = focus(*TRANSCRIPT)
            owner = Owner(build, args, text="PASTE over the bus")
            start = time.time()
            answer = acc.queryEditableText().pasteText(0)
            answered = time.time() - start
            time.sleep(7)
            end = time.time()
            owner.end()
            print(f"  {kind}: answered {answer} in {answered * 1000:.0f} ms, the field holds {text_of(acc)!r}, "
                  f"says {acc.description or 'nothing'!r}, longest silence "
                  f"{pastes.longest_silence(log, start, end):.2f} s", flush=True)

    if any(part in parts for part in ("burst", "closew", "double", "kept")):
        # A screen reader: it listens to events (so the bridge sends it every key first, and posts the key
        # back once the registry answers), reads what each is about, and listens to keys.
        reader = [subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "atspi_focus.py"), "watch",
                                    log + ".reader", "--reads"], stderr=subprocess.DEVNULL),
                  subprocess.Popen(["/usr/bin/python3", os.path.abspath(__file__), "--keys"])]
        time.sleep(3)
        if "burst" in parts:
            print("Burst order, the bridge on and a screen reader's listeners (events read, keys):")
            burst(build, runs, lambda: focus(*HOST), lambda acc: text_of(acc))
        if "closew" in parts:
            close_window(build, focus)
        if "double" in parts:
            double(build, lambda: focus(*HOST), text_of, alive)
        if "kept" in parts:
            outcome_kept(build, runs, focus, text_of, alive, pid)
        for process in reader:
            process.terminate()
            process.wait()
        if "burst" in parts:
            quiet = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "atspi_focus.py"), "watch",
                                      log + ".quiet"], stderr=subprocess.DEVNULL)
            time.sleep(3)
            print("Burst order, the bridge on and a client listening to events, reading nothing:")
            burst(build, runs, lambda: focus(*HOST), lambda acc: text_of(acc))
            quiet.terminate()
            quiet.wait()
    prober.terminate()
    prober.wait()
    return 0


def burst(build, runs, focused, read):
    for run in range(runs):
        acc = focused()
        owner = Owner(build)
        owner.stop()
        subprocess.run(["xdotool", "key", "--delay", "0", "ctrl+v", "z", "z", "z"], check=True)
        time.sleep(1.5)
        owner.go_on()
        time.sleep(2)
        owner.end()
        print(f"  run {run + 1}: {read(acc)!r}", flush=True)


def said_while(acc, until, seconds):
    """What ACC says in turn (each change once) until UNTIL() holds or SECONDS pass."""
    said, end = [], time.time() + seconds
    while time.time() < end:
        now = acc.description or ""
        if not said or said[-1] != now:
            said.append(now)
        if until():
            break
        time.sleep(0.03)
    return said


def double(build, focused, text_of, alive):
    """Ctrl+V twice, then "typed": the second joins the first."""
    print("Ctrl+V twice, then \"typed\", the screen reader's listeners on:")
    for kind, args in (("xclip stopped 1.5 s", None), ("an owner that never answers", ["silent"])):
        acc = focused()
        owner = Owner(build, args)
        if args is None:
            owner.stop()
        start = time.time()
        subprocess.run(["xdotool", "key", "--delay", "0", "ctrl+v", "ctrl+v"], check=True)
        subprocess.run(["xdotool", "type", "--delay", "30", "typed"], check=True)
        if args is None:
            time.sleep(1.5)
            owner.go_on()
        said = said_while(acc, lambda: "typed" in text_of(acc), 30)
        landed = time.time() - start if "typed" in text_of(acc) else None
        time.sleep(1)
        said += [d for d in said_while(acc, lambda: False, 0.5) if d != said[-1]]
        owner.end()
        if not alive():
            fail("the program ended during a double paste")
        print(f"  {kind}: keys landed {'%.2f s after Ctrl+V' % landed if landed else 'never'}, the field holds "
              f"{text_of(acc)!r}, said in turn {said}", flush=True)


def outcome_kept(build, runs, focus, text_of, alive, pid):
    """Whether a paste's outcome outlives the keys typed before it was known."""
    print("The paste's outcome against keys typed before it was known, the screen reader's listeners on:")
    ways = (("Ctrl+V x y z at once, an owner that never answers", HOST, ["silent"], False, NO_ANSWER, 6.5),
            ("the program stopped 1 s while Ctrl+V x y z are typed, an owner that never answers", HOST,
             ["silent"], True, NO_ANSWER, 6.5),
            ("the program stopped 1 s while Ctrl+V x y z are typed, a letter under 31 marks from xclip",
             CALLSIGN, None, True, MARKS_CUT, 3))
    for name, where, args, stopped, outcome, settle in ways:
        held, taken_back = 0, 0
        for run in range(runs):
            acc = focus(*where)
            owner = Owner(build, args, text="e" + "\u0301" * 31)
            if stopped:
                os.kill(pid, signal.SIGSTOP)
            subprocess.run(["xdotool", "key", "--delay", "0", "ctrl+v", "x", "y", "z"], check=True)
            if stopped:
                time.sleep(1)
                os.kill(pid, signal.SIGCONT)
            end = time.time() + settle + 10
            while time.time() < end and not text_of(acc).endswith("xyz"):
                time.sleep(0.05)
            time.sleep(settle if args else 1.5)
            got, said = text_of(acc), acc.description or ""
            if got.endswith("xyz") and said == outcome:
                held += 1
            else:
                print(f"    run {run + 1}: the field holds {got[-8:]!r}, says {said or 'nothing'!r}", flush=True)
            subprocess.run(["xdotool", "key", "d"], check=True)
            time.sleep(0.8)
            taken_back += (acc.description or "") != outcome
            owner.end()
            if not alive():
                fail("the program ended")
        print(f"  {name}: the outcome kept after the keys {held} of {runs}; taken back by a later key "
              f"{taken_back} of {runs}", flush=True)


def close_window(build, focus):
    """Ctrl+V z z z Ctrl+W in a second window: the window must close after the paste, not during it."""
    focus(*HOST)
    subprocess.run(["xdotool", "key", "ctrl+n"], check=True)
    time.sleep(3)
    windows = lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Velmo Varovoz$"],
                                     capture_output=True, text=True).stdout.split()
    if len(windows()) != 2:
        print("  Ctrl+W in a burst: no second window opened")
        return
    focus(*HOST)
    owner = Owner(build)
    owner.stop()
    start = time.time()
    subprocess.run(["xdotool", "key", "--delay", "0", "ctrl+v", "z", "z", "z", "ctrl+w"], check=True)
    time.sleep(1.5)
    answered = time.time()
    owner.go_on()
    closed = None
    while time.time() < start + 10:
        if len(windows()) < 2:
            closed = time.time()
            break
        time.sleep(0.02)
    owner.end()
    said = f"{closed - start:.2f} s after the burst, the owner answering at {answered - start:.2f} s" if closed \
        else "did not close"
    print(f"Ctrl+W in a burst with Ctrl+V, the owner stopped 1.5 s: the second window closed {said}", flush=True)


def keys():
    """A client that listens to every key, as a screen reader does (and so the bridge sends each key to the
    registry, and posts it back once the registry answers)."""
    import pyatspi

    def heard(event):
        time.sleep(KEY_TAKES)
        return False

    pyatspi.Registry.registerKeystrokeListener(heard, mask=pyatspi.allModifiers(),
                                               kind=(pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT),
                                               synchronous=True, preemptive=True)
    pyatspi.Registry.start()


def ends(session, program, build):
    """The program started anew for each way to end it during a paste from an owner that never answers."""
    print("The end during a paste from an owner that never answers (SIGTERM from the others too):")
    ways = [(way, ["silent"]) for way in ("SIGTERM", "Ctrl+Q", "File ▸ Quit by its keys", "File ▸ Quit by the mouse",
                                          "the window's close")]
    ways += [("SIGTERM", ["endless"]), ("SIGTERM", ["slow", "1000", "20"]), ("SIGTERM", None)]
    for way, args in ways:
        session.stop_program()
        session.start_program(program)
        session.settle()
        env = {**session.env, "APP_PID": str(session.app.pid)}
        subprocess.run(["/usr/bin/python3", os.path.abspath(__file__), "--focus-host"], env=env, check=True)
        if args is None:  # an xclip stopped before it answers
            owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"], env=session.env,
                                     stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            owner.stdin.write(b"Q1ABC")
            owner.stdin.close()
            time.sleep(0.5)
            owner.send_signal(signal.SIGSTOP)
        else:
            owner = subprocess.Popen([os.path.join(build, "tests", "common", "velmo_x_selection_owner")] + args,
                                     env=session.env, stdout=subprocess.PIPE)
            owner.stdout.readline()
        session.key("ctrl+v")
        time.sleep(1)
        start = time.time()
        if way == "SIGTERM":
            session.app.send_signal(signal.SIGTERM)
        elif way == "Ctrl+Q":
            session.key("ctrl+q")
        elif way.endswith("its keys"):
            session.key("alt+f")
            session.key("q")
        elif way.startswith("File"):
            menu_at = lambda name: subprocess.run(["/usr/bin/python3", os.path.abspath(__file__), "--menu-at", name],
                                                  env=env, capture_output=True, text=True, timeout=30).stdout.split()
            session.run("xdotool", "mousemove", *menu_at("File"), "click", "1")
            time.sleep(0.5)
            quit_at = menu_at("Quit")
            start = time.time()
            session.run("xdotool", "mousemove", *quit_at, "click", "1")
        else:
            os.environ["DISPLAY"] = session.env["DISPLAY"]
            send_close(session.window)
        try:
            session.app.wait(timeout=30)
            took = f"ended {time.time() - start:.2f} s later (status {session.app.returncode})"
        except subprocess.TimeoutExpired:
            took = "still running 30 s later"
        owner.send_signal(signal.SIGCONT)
        owner.kill()
        owner.wait()
        print(f"  {way} 1 s into the paste ({'stopped xclip' if args is None else ' '.join(args)}): {took}",
              flush=True)


def bridge_off(session, program, build, runs):
    """The burst once more with no accessibility bridge: the program started with no bus to find."""
    print("Burst order, the bridge off:")
    session.stop_program()
    on = session.env
    session.env = {key: value for key, value in on.items()
                   if key not in ("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "AT_SPI_BUS_ADDRESS")}
    session.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=/nonexistent"
    session.start_program(program)
    session.settle()
    session.env = on
    where = [float(v) for v in open(os.path.join(session.dir, "host-at")).read().split()]
    os.environ["DISPLAY"] = session.env["DISPLAY"]

    def focused():
        session.run("xdotool", "mousemove", str(int(where[0])), str(int(where[1])), "click", "1")
        time.sleep(1)
        session.run("xdotool", "mousemove", str(int(where[2])), str(int(where[3])), "click", "1")
        session.key("ctrl+a", "BackSpace")
        return None

    def read(_):
        session.key("ctrl+a", "ctrl+c")
        time.sleep(0.5)
        return session.run("xclip", "-selection", "clipboard", "-o").stdout

    burst(build, runs, focused, read)


def menu_at(name):
    """Prints the centre of the showing menu or menu item named NAME."""
    import pyatspi
    from atspi_focus import walk
    from atspi_long_texts import own_application
    for acc, _ in walk(own_application()):
        if (acc.name.replace("&", "") == name and acc.getRole() in (pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM)
                and acc.getState().contains(pyatspi.STATE_SHOWING)):
            box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print(box.x + box.width // 2, box.y + box.height // 2)
            return 0
    fail(f"no showing menu named {name!r}")


def focus_host():
    """Opens the DX page and focuses "Cluster host"; notes the page row's and the field's centres."""
    import pyatspi
    from atspi_focus import walk
    from atspi_long_texts import own_application
    pastes = pastes_tool()
    at = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "atspi_focus.py"), "where", HOST[0]],
                        capture_output=True, text=True, timeout=60).stdout.split()
    pastes.open_page(HOST[0])
    for acc, _ in walk(own_application()):
        if acc.name == HOST[1] and acc.getState().contains(pyatspi.STATE_SHOWING):
            acc.queryEditableText().setTextContents("")
            acc.queryComponent().grabFocus()
            box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            with open(os.path.join(os.environ["XDG_RUNTIME_DIR"], "..", "host-at"), "w") as out:
                out.write(f"{at[0]} {at[1]} {box.x + box.width / 2} {box.y + box.height / 2}\n")
            time.sleep(0.3)
            return 0
    fail("no Cluster host field")


def main():
    if len(sys.argv) >= 2 and sys.argv[1] in ("--keys", "--focus-host", "--inside", "--menu-at"):
        sys.path.insert(0, HERE)
        if sys.argv[1] == "--keys":
            return keys()
        if sys.argv[1] == "--menu-at":
            return menu_at(sys.argv[2])
        if sys.argv[1] == "--focus-host":
            return focus_host()
        return inside(sys.argv[2], sys.argv[3].split(","), int(sys.argv[4]))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", default=",".join(PARTS))
    parser.add_argument("build", nargs="?", default=os.path.join(HERE, "..", "..", "build"))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    parts = args.only.split(",")
    sys.path.insert(0, HERE)
    from bus_session import Session, program_of, require
    require("xclip", "xdotool", "Xvfb")
    if not os.access(os.path.join(build, "tests", "common", "velmo_x_selection_owner"), os.X_OK):
        fail("no test owner in the build (scripts/build.sh velmo_x_selection_owner)")
    program = program_of(build)
    with Session() as session:
        session.start_program(program)
        session.settle()
        env = {**session.env, "APP_PID": str(session.app.pid)}
        done = subprocess.run(["/usr/bin/python3", os.path.abspath(__file__), "--inside", build, ",".join(parts),
                               str(args.runs)], env=env)
        if done.returncode != 0:
            return done.returncode
        if "burst" in parts:
            subprocess.run(["/usr/bin/python3", os.path.abspath(__file__), "--focus-host"], env=env, check=True)
            bridge_off(session, program, build, args.runs)
        if "end" in parts:
            ends(session, program, build)
    return 0


if __name__ == "__main__":
    sys.exit(main())
