#!/usr/bin/python3
"""File panels over a disk that hangs or is slow, in the running program, for each build folder given: how long
the window stays silent from a press to its panel, what the panel tells as the focus arrives in it, and how long
Ctrl+Q takes to end the program. A test tool, not part of the suite; each run has its own session
(bus_session.py) with a listener registered as a screen reader is, and a probe asks the window for its extents
over the bus every 50 ms (measure-window-thread.py's): its longest silence is the longest time between two of
its answers. slow_disk_shim.c holds every open, stat and listing of one path (the shim tells each on stderr,
with its thread).

  tests/tools/measure-panels.py [--runs N] SCENARIO BUILD_DIR [BUILD_DIR...]

  folder-hung   the folder of the file chosen last ($HOME/remembered) held 10 s a call: Export presets…
                pressed over the bus, the panel awaited 30 s; then Ctrl+Q in the panel
  file-hung     a logbook file chosen in a panel, every stat of it held 30 s: Preview ADI import… pressed, the
                file's name typed into the panel (which lists its folder), Return; then Ctrl+Q; and, started
                again, Ctrl+Q while the panel still lists that folder; and, started again, Ctrl+Q 3 s after
                Return while the chosen file's stat is held (SHOT then saves the screen)
  folder-slow   the folder of the file chosen last ($SESSION/share/slow, outside the home folder) held 3 s a call:
                Export presets…, Import presets… and Export ADI… each pressed and its panel closed by Escape;
                then, in an Export presets panel, that folder's path typed and Return (the toolkit's panel enters
                it, looking at it on the window's thread)

SHOT=FILE saves the screen (x_shot.py) with folder-hung's panel open at the home folder, or folder-slow's
panel once it has entered the slow folder.

QUIT_BY=term ends the program by SIGTERM instead of Ctrl+Q.

Needs xdotool, gcc and python3-pyatspi.
"""
import argparse
import importlib.util
import json
import os
import signal
import subprocess
import sys
import time
import uuid

from bus_session import HERE, Session, fail, label_of, load, program_of, table, wait_for

spec = importlib.util.spec_from_file_location("measure_window_thread", os.path.join(HERE, "measure-window-thread.py"))
mwt = importlib.util.module_from_spec(spec)
spec.loader.exec_module(mwt)
Probe = mwt.Probe


def write_settings(session, folder):
    path = mwt.settings_file(session)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(f"[General]\nfilePanelLastFolder={folder}\n")
    hour_ago = time.time() - 3600
    os.utime(path, (hour_ago, hour_ago))


def write_logbook(session):
    """Three contacts, so Export ADI… has something to export."""
    contacts = [{"callsign": call, "frequencyHz": 14_074_000 + i, "id": str(uuid.uuid4()).upper(), "mode": "FT8",
                 "notes": f"note {i}", "radioModel": "G90", "receivedReport": "-10", "sentReport": "-12",
                 "startedAt": f"2024-05-0{i + 1}T12:00:00Z"} for i, call in enumerate(["K1ABC", "W1AW", "DL1AB"])]
    with open(session.logbook, "w") as f:
        json.dump({"schemaVersion": 1, "contacts": contacts}, f)


def start(session, build, held, held_ms, calls=None):
    environment = {"VELMO_HELD_PATH": held, "VELMO_HELD_MS": str(held_ms)}
    if calls:
        environment["VELMO_HELD_CALLS"] = calls
    session.start_program(mwt.shimmed(session, build, environment), seconds=120)
    session.settle()
    return Probe(session)


def panel_window(session, title):
    out = session.run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$").stdout.split()
    return out[0] if out else None


def press_for_panel(session, probe, button, title, seconds=30):
    """Presses BUTTON over the bus; gives the seconds until the panel TITLE showed (None: not within SECONDS)
    and the longest silence over that time (SECONDS when it never showed)."""
    began = time.time()
    press = mwt.over_bus(session, "press", button, background=True)
    end = began + seconds
    shown = None
    while time.time() < end:
        if panel_window(session, title):
            shown = time.time() - began
            break
        time.sleep(0.05)
    time.sleep(1)
    silence = probe.longest_silence(began, time.time())
    if press.poll() is None:
        press.kill()
    return shown, silence


def told_on_arrival(listener, after):
    """What the listener heard as the focus arrived in the panel: the first focus line after AFTER."""
    lines = [line for line in listener.lines()[after:] if " FOCUS " in line and "<gone>" not in line]
    inside = [line for line in lines if "in dialog" in line] or lines
    if inside:
        return inside[0].split(" FOCUS ", 1)[1].split(" in view:")[0].strip()
    return "nothing"


def quit_by_keys(session, window):
    """Ctrl+Q with the X focus on WINDOW (SIGTERM instead when QUIT_BY=term); the seconds until the program
    ended (None: not within 60 s)."""
    session.run("xdotool", "windowfocus", window)
    time.sleep(0.3)
    began = time.time()
    if os.environ.get("QUIT_BY") == "term":
        session.app.send_signal(signal.SIGTERM)
    else:
        session.key("ctrl+q")
    try:
        session.app.wait(timeout=60)
    except subprocess.TimeoutExpired:
        return None
    return time.time() - began


def window_thread_calls(session, pid):
    log = os.path.join(session.dir, "app.log")
    return sum(1 for line in open(log, errors="replace") if line.startswith("held ") and
               line.rstrip().endswith(f"(thread {pid})"))


def run_folder_hung(build):
    with Session() as session:
        folder = os.path.join(session.env["HOME"], "remembered")
        os.makedirs(folder)
        write_settings(session, folder)
        listener = session.listen()
        probe = start(session, build, folder, 10_000)
        pid = session.app.pid
        before = len(listener.lines())
        shown, silence = press_for_panel(session, probe, "Export presets…", "Export presets")
        heard = told_on_arrival(listener, before)
        panel = panel_window(session, "Export presets")
        if panel and os.environ.get("SHOT"):
            session.run("xdotool", "windowmove", panel, "200", "120")
            time.sleep(1)
            session.run("/usr/bin/python3", os.path.join(HERE, "x_shot.py"), os.environ["SHOT"])
        ended = quit_by_keys(session, panel or session.window)
        return [fmt(shown), f"{silence:.2f}", heard[:150], fmt(ended), window_thread_calls(session, pid)]


def run_file_hung(build, quit_while_listing):
    with Session() as session:
        folder = os.path.join(session.env["HOME"], "logs")
        os.makedirs(folder)
        chosen = os.path.join(folder, "contacts.adi")
        with open(chosen, "w") as f:
            f.write("<ADIF_VER:5>3.1.4 <EOH>\n<CALL:5>K1ABC <QSO_DATE:8>20240501 <TIME_ON:4>1200 <BAND:3>20m "
                    "<MODE:3>FT8 <EOR>\n")
        write_settings(session, folder)
        probe = start(session, build, chosen, 30_000, "stat")
        pid = session.app.pid
        session.click_row("Logbook")
        time.sleep(1.5)
        title = "Choose a local ADI logbook file to preview."
        shown, silence = press_for_panel(session, probe, "Preview ADI import…", title)
        panel = panel_window(session, title)
        if not panel:
            return [fmt(shown), f"{silence:.2f}", "–", "–", "no panel", window_thread_calls(session, pid)]
        if quit_while_listing is True:
            ended = quit_by_keys(session, panel)
            return [fmt(shown), f"{silence:.2f}", "–", "–", fmt(ended), window_thread_calls(session, pid)]
        session.run("xdotool", "windowfocus", panel)
        time.sleep(0.5)
        began = time.time()
        session.key("ctrl+a")
        session.run("xdotool", "type", "--delay", "20", "contacts.adi")
        session.key("Return")
        if quit_while_listing == "held":
            # The chosen file's look still held: the window answers, the panel tells its wait, a quit ends all.
            time.sleep(3)
            chose = probe.longest_silence(began, time.time())
            if os.environ.get("SHOT"):
                session.run("/usr/bin/python3", os.path.join(HERE, "x_shot.py"), os.environ["SHOT"])
            open_still = "panel open" if panel_window(session, title) else "panel closed"
            ended = quit_by_keys(session, panel)
            return [fmt(shown), f"{silence:.2f}", open_still, f"{chose:.2f}", fmt(ended),
                    window_thread_calls(session, pid)]
        wait_for(60, "the panel's close after Return", lambda: not panel_window(session, title), step=0.1)
        closed = time.time() - began
        time.sleep(2)
        chose = probe.longest_silence(began, time.time())
        ended = quit_by_keys(session, session.window)
        return [fmt(shown), f"{silence:.2f}", f"{closed:.2f}", f"{chose:.2f}", fmt(ended),
                window_thread_calls(session, pid)]


def run_folder_slow(build):
    with Session() as session:
        # Outside the home folder, so a panel entering it finds no listing of it made off the window's thread.
        folder = os.path.join(session.dir, "share", "slow")
        os.makedirs(folder)
        write_settings(session, folder)
        write_logbook(session)
        listener = session.listen()
        probe = start(session, build, folder, 3_000)
        pid = session.app.pid
        rows = []
        for button, title, page in (("Export presets…", "Export presets", None),
                                     ("Import presets…", "Import presets", None),
                                     ("Export ADI…", "Export ADI", "Logbook")):
            if page:
                session.click_row(page)
                time.sleep(1.5)
            before = len(listener.lines())
            shown, silence = press_for_panel(session, probe, button, title)
            heard = told_on_arrival(listener, before)
            panel = panel_window(session, title)
            if panel:
                session.run("xdotool", "windowfocus", panel)
                time.sleep(0.3)
                session.key("Escape")
                wait_for(30, f"the {title} panel's close", lambda: not panel_window(session, title))
            session.run("xdotool", "windowfocus", session.window)
            time.sleep(1)
            rows.append([button, fmt(shown), f"{silence:.2f}", heard[:110]])
        # Into the slow folder from the panel itself: the toolkit looks at it on the window's thread.
        session.click_row("Station")
        time.sleep(1.5)
        press_for_panel(session, probe, "Export presets…", "Export presets")
        panel = panel_window(session, "Export presets")
        entered = "–"
        if panel:
            session.run("xdotool", "windowfocus", panel)
            time.sleep(0.5)
            began = time.time()
            session.key("ctrl+a")
            session.run("xdotool", "type", "--delay", "20", folder)
            session.key("Return")
            # The look at the typed path (one call), then the toolkit's on the window's thread: quiet again
            # before the quit, which is timed on its own.
            time.sleep(45)
            entered = f"{probe.longest_silence(began, time.time()):.2f}"
            if os.environ.get("SHOT"):
                session.run("/usr/bin/python3", os.path.join(HERE, "x_shot.py"), os.environ["SHOT"])
        calls = window_thread_calls(session, pid)
        ended = quit_by_keys(session, panel or session.window)
        return rows, entered, calls, fmt(ended)


def fmt(seconds):
    return "none" if seconds is None else f"{seconds:.2f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("scenario", choices=["folder-hung", "file-hung", "folder-slow"])
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    print(f"{args.scenario}: load {load()} at the start")
    rows = []
    for build in args.builds:
        program_of(build)
        label = label_of(build)
        for run in range(args.runs):
            if args.scenario == "folder-hung":
                header = ["build", "run", "panel after (s)", "longest silence (s)", "told as the focus arrived",
                          "Ctrl+Q ended in (s)", "held calls on the window's thread"]
                rows.append([label, run + 1] + run_folder_hung(build))
            elif args.scenario == "file-hung":
                header = ["build", "run", "quit while listing", "panel after (s)", "silence to panel (s)",
                          "panel closed after Return (s)", "silence after Return (s)", "Ctrl+Q ended in (s)",
                          "held calls on the window's thread"]
                for listing in (False, True, "held"):
                    rows.append([label, run + 1, {False: "no", True: "yes", "held": "file held"}[listing]] +
                                run_file_hung(build, listing))
            else:
                presses, entered, calls, ended = run_folder_slow(build)
                for press in presses:
                    print(f"{label} run {run + 1}: {press[0]} panel after {press[1]} s, longest silence "
                          f"{press[2]} s; told: {press[3]}")
                header = ["build", "run", "silence entering the folder (s)", "held calls on the window's thread",
                          "Ctrl+Q ended in (s)"]
                rows.append([label, run + 1, entered, calls, ended])
    table(header, rows)
    print(f"load {load()} at the end")


if __name__ == "__main__":
    main()
