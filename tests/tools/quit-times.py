#!/usr/bin/python3
"""How long each way of quitting takes to end the program, from the key, the close or the signal to the
process's end, in states where the window waits on something that does not answer or on long work. A test
tool, not part of the suite; each run has its own session (bus_session.py), with openbox on its display when
--wm is given; needs xdotool, xclip, zip, gcc and python3-pyatspi (openbox for --wm):

  tests/tools/quit-times.py [--runs N] [--wm] [--cpus N] [--states S,...] [--ways W,...] [BUILD_DIR]

States:
  paste      Ctrl+V from a clipboard owner stopped before it answers (xclip, SIGSTOP), 1 s into the paste;
             "Your callsign" (FT8 / FT4) on odd runs, "Cluster host" (DX Cluster) on even ones
  scan8      a whole-file FT8 scan of a long recording (LONG_WAV, 10 min), 1.5 s into it
  scan4      an FT4 scan of the same, 0.3 s into it (it ends within about 2 s)
  export     "Export all family logs…" of a Logs folder of EXPORT_MB (150) MB, 1 s after zip started: the
             quit waits for the archive; after the end, whether zip still runs, what the chosen folder holds,
             and what it holds once the program has started again and settled
  panel      Export ADI… on the Logbook, the folder of the file chosen last held 30 s a call (slow_disk_shim.c);
             a path inside that folder typed into the panel's name field, then the quit
  ssh        Check SSH on Network Check to 127.0.0.1, whose port 22 is given no answer here (a stopped sshd
             takes the connection and sends no greeting), 1 s after Check SSH is seen switched off
  logread    the Logbook's first read, its file and folder held 10 s a call, 1.5 s after the page shows
  settings   the settings file and folder held 10 s a call, 5 s after the window shows (the start's reads
             of the settings take their time before it); the Station page
Ways: ctrlq (Ctrl+Q to the focused window), menu (Alt+F, then Q), close (WM_DELETE_WINDOW to the main
window, x_close.py), term (SIGTERM). Each line: state, way, seconds from the quit to the end (or "held" when
not within 60 s), load average, the program's processes and temporaries left 0.3 s after its end. SHOT=FOLDER saves the screen of each state's first run just before the quit
as FOLDER/op-quit-state-STATE[-wm].png. QUIT_AT=1 adds the wall-clock time the quit was sent (to set beside a
trace of the program).
"""
import argparse
import ctypes
import glob
import os
import signal
import subprocess
import sys
import time
import wave

from bus_session import HERE, Session, Stress, fail, load, program_of, wait_for

sys.path.insert(0, HERE)
import importlib.util  # noqa: E402

spec = importlib.util.spec_from_file_location("mwt", os.path.join(HERE, "measure-window-thread.py"))
mwt = importlib.util.module_from_spec(spec)
spec.loader.exec_module(mwt)
spec = importlib.util.spec_from_file_location("mp", os.path.join(HERE, "measure-panels.py"))
mp = importlib.util.module_from_spec(spec)
spec.loader.exec_module(mp)

LONG_WAV = os.environ.get("LONG_WAV", "/tmp/velmo-quit-times-long.wav")
RECORDINGS = os.environ.get("RECORDINGS", "/work/shared/testdata/ft8-real")
EXPORT_MB = int(os.environ.get("EXPORT_MB", "150"))


def long_recording():
    if os.path.exists(LONG_WAV):
        return LONG_WAV
    files = sorted(glob.glob(os.path.join(RECORDINGS, "*.wav")))
    if not files:
        fail(f"no recordings in {RECORDINGS} to join into {LONG_WAV}")
    params = wave.open(files[0]).getparams()
    with wave.open(LONG_WAV, "wb") as out:
        out.setparams(params)
        for name in (files * 40)[:40]:
            w = wave.open(name)
            out.writeframes(w.readframes(w.getnframes()))
    return LONG_WAV


def windows(session):
    out = session.run("xdotool", "search", "--onlyvisible", "--name", ".").stdout.split()
    return set(out)


def new_window(session, before, seconds=60, what="the panel"):
    return wait_for(seconds, what, lambda: next(iter(windows(session) - before), None), step=0.1)


def xdo(session, *args):
    session.run("xdotool", *args)


def enter_paste(session, run):
    page, field = (("FT8 / FT4", "Your callsign") if run % 2 else ("DX Cluster", "Cluster host"))
    session.click_row(page)
    time.sleep(1)
    mwt.over_bus(session, "focus", field)
    owner = subprocess.Popen(["xclip", "-selection", "clipboard", "-i", "-quiet"], env=session.env,
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    owner.stdin.write(b"Q1ABC")
    owner.stdin.close()
    time.sleep(0.7)
    owner.send_signal(signal.SIGSTOP)
    xdo(session, "windowfocus", session.window)
    time.sleep(0.3)
    xdo(session, "key", "ctrl+v")
    time.sleep(1)
    return field, owner


def act_on(session, name):
    """The first action of the object named NAME, shown or scrolled away (a screen reader's list reaches it)."""
    act = (f"import sys\nsys.path.insert(0, {HERE!r})\nimport pyatspi\nfrom atspi_focus import application, walk\n"
           f"acc = next(a for a, _ in walk(application()) if a.name == {name!r})\nacc.queryAction().doAction(0)\n")
    done = session.run("/usr/bin/python3", "-c", act, timeout=60)
    if done.returncode != 0:
        fail(f"{name} did not take the press: {done.stderr[-300:]}")


def open_panel(session, button):
    """Presses BUTTON over the bus and gives its panel the X focus: the panel's window and the press."""
    before = windows(session)
    press = mwt.over_bus(session, "press", button, background=True)
    panel = new_window(session, before)
    xdo(session, "windowfocus", panel)
    time.sleep(0.5)
    return panel, press


def enter_scan(session, mode):
    session.click_row("FT8 / FT4")
    time.sleep(1)
    panel, press = open_panel(session, "Open audio file…")
    xdo(session, "key", "ctrl+a")
    xdo(session, "type", "--delay", "5", long_recording())
    xdo(session, "key", "Return")
    wait_for(30, "the panel's close", lambda: panel not in windows(session), step=0.1)
    press.wait(timeout=30)
    time.sleep(3)  # the recording read
    if mode == "FT4":
        act_on(session, "FT4")
        time.sleep(0.5)
    act_on(session, f"Scan the selected local WAV for {mode} messages")  # "Scan whole WAV for …" on screen
    if mode == "FT4":
        # An FT4 scan of this recording ends within about 2 s (few sections hold anything): the quit comes
        # 0.3 s into it, the cores it keeps busy meanwhile the sign that it runs.
        time.sleep(0.1)
        used = session.cpu_s()
        time.sleep(0.2)
        return f"FT4 scan, {5 * (session.cpu_s() - used):.1f} cores busy", None
    time.sleep(1.5)
    used = session.cpu_s()
    time.sleep(0.5)
    look = (f"import sys\nsys.path.insert(0, {HERE!r})\nimport pyatspi\nfrom atspi_focus import application, walk\n"
            "print(any(a.name == 'Stop scan' and a.getState().contains(pyatspi.STATE_VISIBLE) "
            "for a, _ in walk(application())))\n")
    running = session.run("/usr/bin/python3", "-c", look, timeout=60).stdout.strip()
    return f"{mode} scan, Stop shown: {running}, {2 * (session.cpu_s() - used):.1f} cores busy", None


def family_logs(session):
    return os.path.join(session.env["XDG_DATA_HOME"], "Orlune", "Logs")


def fill_logs(session):
    folder = os.path.join(family_logs(session), "other.app", "2026-12-01")
    os.makedirs(folder, exist_ok=True)
    for i in range(EXPORT_MB // 10):
        with open(os.path.join(folder, f"big-{i}.log"), "wb") as f:
            f.write(os.urandom(10 * 1024 * 1024))  # random: zip cannot shrink it, so it takes its time


def zips(session):
    out = subprocess.run(["pgrep", "-x", "zip"], capture_output=True, text=True).stdout.split()
    mine = []
    for pid in out:
        try:
            if session.dir in open(f"/proc/{pid}/environ", "rb").read().decode(errors="replace"):
                mine.append(pid)
        except OSError:
            pass
    return mine


def enter_export(session):
    chosen = os.path.join(session.dir, "chosen")
    os.makedirs(chosen, exist_ok=True)
    mwt.over_bus(session, "menu", "Settings…")
    wait_for(30, "the Settings window", lambda: mwt.settings_window_shown(session))
    time.sleep(1)
    panel, press = open_panel(session, "Export all family logs…")
    xdo(session, "key", "ctrl+a")
    xdo(session, "type", "--delay", "5", os.path.join(chosen, "Orlune-Logs.zip"))
    xdo(session, "key", "Return")
    wait_for(60, "zip's start", lambda: zips(session), step=0.05)
    press.wait(timeout=30)
    time.sleep(1)
    xdo(session, "windowfocus", session.window)
    return "export", chosen


def enter_panel(session):
    folder = os.path.join(session.env["HOME"], "remembered")
    os.makedirs(folder, exist_ok=True)
    session.click_row("Logbook")
    time.sleep(1.5)
    panel, press = open_panel(session, "Export ADI…")
    xdo(session, "type", "--delay", "20", os.path.join(folder, "sub", "contacts"))
    time.sleep(1)
    return "panel, path typed", (panel, press)


class XSender:
    """Keys (XTest) and the window manager's close (WM_DELETE_WINDOW) sent from this process, so a quit's time
    starts when the X server has them, not when a helper program started."""

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x.XOpenDisplay(display.encode())
        if not self.display:
            fail(f"no X display {display}")

    def keys(self, *names):
        codes = [self.x.XKeysymToKeycode(self.display, self.x.XStringToKeysym(n.encode())) for n in names]
        for code in codes:
            self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        for code in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x.XSync(self.display, 0)

    def close(self, window):
        event = (ctypes.c_long * 24)()
        raw = ctypes.cast(event, ctypes.POINTER(ctypes.c_ubyte))
        ctypes.memmove(raw, ctypes.byref(ctypes.c_int(33)), 4)  # ClientMessage
        # XClientMessageEvent on LP64: type@0, serial@8, send_event@16, display@24, window@32,
        # message_type@40, format@48, data@56
        ctypes.memmove(ctypes.addressof(event) + 32, ctypes.byref(ctypes.c_ulong(int(window))), 8)
        ctypes.memmove(ctypes.addressof(event) + 40,
                       ctypes.byref(ctypes.c_ulong(self.x.XInternAtom(self.display, b"WM_PROTOCOLS", 0))), 8)
        ctypes.memmove(ctypes.addressof(event) + 48, ctypes.byref(ctypes.c_int(32)), 4)
        ctypes.memmove(ctypes.addressof(event) + 56,
                       ctypes.byref(ctypes.c_ulong(self.x.XInternAtom(self.display, b"WM_DELETE_WINDOW", 0))), 8)
        ctypes.memmove(ctypes.addressof(event) + 64, ctypes.byref(ctypes.c_ulong(0)), 8)  # CurrentTime
        self.x.XSendEvent(self.display, int(window), 0, 0, event)
        self.x.XSync(self.display, 0)

    def done(self):
        self.x.XCloseDisplay(self.display)


HELPERS = {"Xvfb", "dbus-daemon", "dbus-broker", "at-spi-bus-launcher", "at-spi2-registryd", "python3", "openbox",
           "xclip", "bash", "sh", "strace", "xdotool"}


def descendants(pid):
    out, todo = [], [str(pid)]
    while todo:
        parent = todo.pop()
        for task in glob.glob(f"/proc/{parent}/task/*/children"):
            try:
                kids = open(task).read().split()
            except OSError:
                continue
            out += kids
            todo += kids
    return out


def left_behind(session, before):
    """The program's processes still there after its end: those it had started before the quit, and any other
    of the session's that is not one of its own helpers."""
    left = set()
    for pid in glob.glob("/proc/[0-9]*"):
        pid = pid.rsplit("/", 1)[1]
        try:
            comm = open(f"/proc/{pid}/comm").read().strip()
            mine = pid in before or (session.dir in open(f"/proc/{pid}/environ", "rb").read().decode(errors="replace")
                                     and comm not in {h[:15] for h in HELPERS})  # comm is cut at 15
            state = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[0]
        except OSError:
            continue
        if mine and state != "Z":
            left.add(f"{pid}:{comm}")
    return sorted(left)


def temporaries(session):
    """Names in the session's folders (its TMPDIR among them) that a write, a scratch folder or a partial
    export leaves while it runs."""
    found = []
    for root, dirs, files in os.walk(session.dir):
        for name in dirs + files:
            if (name.startswith(".velmo-tmp-") or ".tmp-" in name or name.startswith("velmo-dev-")
                    or os.path.join(root, name).startswith(os.path.join(session.dir, "tmp") + "/")):
                found.append(os.path.relpath(os.path.join(root, name), session.dir))
    return found


def listing(folder):
    return sorted(os.listdir(folder)) if folder and os.path.isdir(folder) else []


def quit_by(session, way, focus):
    if way in ("ctrlq", "menu"):
        xdo(session, "windowfocus", focus)
        time.sleep(0.3)
    sender = XSender(session.env["DISPLAY"])
    if way == "menu":
        sender.keys("Alt_L", "f")
        time.sleep(0.6)
    began = time.time()
    if way == "ctrlq":
        sender.keys("Control_L", "q")
    elif way == "menu":
        sender.keys("q")
    elif way == "close":
        sender.close(session.window)
    elif way == "term":
        session.app.send_signal(signal.SIGTERM)
    session.quit_at = began
    while session.app.poll() is None:
        if time.time() - began > 60:
            sender.done()
            return None
        time.sleep(0.005)
    sender.done()
    return time.time() - began


def one_run(build, state, way, run, wm):
    with Session() as session:
        box = None
        if wm:
            box = subprocess.Popen(["openbox", "--sm-disable"], env=session.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            # The program started before openbox manages the screen may stay unmapped: wait for its mark.
            wait_for(30, "openbox's start", lambda: "window id" in session.run(
                "xprop", "-root", "_NET_SUPPORTING_WM_CHECK").stdout)
            time.sleep(1)
        program = program_of(build)
        if state == "panel":
            path = mwt.settings_file(session)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(f"[General]\nfilePanelLastFolder={os.path.join(session.env['HOME'], 'remembered')}\n")
            os.utime(path, (time.time() - 3600, time.time() - 3600))  # believed at once
            mp.write_logbook(session)
            program = mwt.shimmed(session, build, {"VELMO_HELD_PATH": os.path.join(session.env["HOME"], "remembered"),
                                                   "VELMO_HELD_MS": "30000"})
        if state == "export":
            fill_logs(session)
        if state == "logread":
            mp.write_logbook(session)
            program = mwt.shimmed(session, build, {
                "VELMO_HELD_PATH": f"{session.logbook}:{os.path.dirname(session.logbook)}", "VELMO_HELD_MS": "10000"})
        if state == "settings":
            path = mwt.settings_file(session)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("[General]\n")
            program = mwt.shimmed(session, build, {
                "VELMO_HELD_PATH": f"{path}:{os.path.dirname(path)}", "VELMO_HELD_MS": "10000"})
        os.makedirs(os.path.join(session.dir, "tmp"), exist_ok=True)
        session.env["TMPDIR"] = os.path.join(session.dir, "tmp")
        session.start_program(program, seconds=120)
        xdo(session, "windowfocus", session.window)
        session.settle(seconds=120)
        extra = None
        focus = session.window
        if state == "paste":
            what, owner = enter_paste(session, run)
            extra = owner
        elif state in ("scan8", "scan4"):
            what, _ = enter_scan(session, "FT8" if state == "scan8" else "FT4")
        elif state == "export":
            what, chosen = enter_export(session)
        elif state == "ssh":
            session.click_row("Network Check")
            time.sleep(1)
            mwt.over_bus(session, "set", "Radio IPv4 address, for example 192.168.1.20", "127.0.0.1")
            mwt.over_bus(session, "press", "Check SSH", background=True)
            # Switched off while it runs: the press over the bus arrives late on a loaded machine.
            look = (f"import sys\nsys.path.insert(0, {HERE!r})\nimport pyatspi\nfrom atspi_focus import application, walk\n"
                    "print(any(a.name == 'Check SSH' and not a.getState().contains(pyatspi.STATE_SENSITIVE) "
                    "for a, _ in walk(application())))\n")
            wait_for(60, "the SSH check's start (Check SSH switched off)",
                     lambda: session.run("/usr/bin/python3", "-c", look, timeout=60).stdout.strip() == "True", step=0.2)
            time.sleep(1)
            what = "SSH check running"
        elif state == "logread":
            session.click_row("Logbook")
            time.sleep(1.5)
            what = "first read held"
        elif state == "settings":
            time.sleep(5)
            what = "settings held"
        else:
            what, (panel, press) = enter_panel(session)
            focus = panel
        pid = session.app.pid
        if os.environ.get("SHOT") and run == 1:
            session.run("/usr/bin/python3", os.path.join(HERE, "x_shot.py"),
                        os.path.join(os.environ["SHOT"], f"op-quit-state-{state}{'-wm' if wm else ''}.png"))
        before = descendants(pid)
        took = quit_by(session, way, focus)
        note = ""
        if took is None:
            note = "not ended within 60 s; killed"
            session.app.kill()
            session.app.wait()
        status = session.app.returncode
        if state == "paste":
            extra.send_signal(signal.SIGCONT)
            extra.kill()
        time.sleep(0.3)
        if os.environ.get("QUIT_AT"):
            note += f"quit sent at {time.strftime('%H:%M:%S', time.localtime(session.quit_at))}{format(session.quit_at % 1, '.6f')[1:]}; "
        note += f"left: {left_behind(session, before) or 'none'}; temporaries: {temporaries(session) or 'none'}; "
        if state == "export":
            time.sleep(0.5)
            note += f"zip after the end: {zips(session) or 'none'}; chosen folder: {listing(chosen)}"
            session.app = None
            session.start_program(program, seconds=120)
            session.settle(seconds=120)
            note += f"; after the next start: {listing(chosen)}"
        if box:
            box.terminate()
            box.wait(timeout=10)
        return took, status, what, pid, note


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", default=os.path.join(os.path.dirname(os.path.dirname(HERE)), "build"))
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--wm", action="store_true")
    parser.add_argument("--cpus", type=int, default=6)
    parser.add_argument("--states", default="paste,scan8,scan4,export,panel")
    parser.add_argument("--ways", default="ctrlq,menu,close,term")
    args = parser.parse_args()
    with Stress(args.cpus):
        for run in range(1, args.runs + 1):
            for state in args.states.split(","):
                for way in args.ways.split(","):
                    took, status, what, pid, note = one_run(args.build, state, way, run, args.wm)
                    shown = "held" if took is None else f"{took:.3f}"
                    print(f"{state:7} {way:6} wm={'yes' if args.wm else 'no '} run {run}: {shown} s "
                          f"(status {status}, load {load()}) [{what}] {note}", flush=True)


if __name__ == "__main__":
    main()
