#!/usr/bin/python3
"""The window's thread and the disk in the running program, for each build folder given, side by side: how
long the window stays silent while the family folder or the settings file is slow or hangs, and which file
calls the window's thread makes once its window shows. A test tool, not part of the suite; each run has its
own session (bus_session.py), and a probe asks the window for its extents over the bus every 50 ms meanwhile:
its longest silence is the longest time between two of its answers.

  tests/tools/measure-window-thread.py [--runs N] SCENARIO BUILD_DIR [BUILD_DIR...]

  family-slow   sharing on, 3 other members' snapshots; every directory read of the family "Settings" folder
                takes 3 s (strace, -P that folder): the Settings window opened (File ▸ Settings… by keys), then
                "Refresh available apps" pressed twice
  family-many   sharing on, 10,000 snapshots of 2 KB each in the folder: the same steps
  save-preset   every sync and rename slowed 3 s (a rename answers 3 s after the file is in place) and every
                open of the settings file held 5 s
                (slow_disk_shim.c preloaded; strace's -P does not match renames): Save preset on the Station page
  stat-hang     every stat of the settings file held 5 s (strace, -P the file): the seconds until the window
                shows, then its longest silence over 20 s
  strace        the session under strace -f (file calls and directory reads): the Settings window opened, Refresh,
                Save preset, the Export presets panel taken into a folder of 200 files, 10 s idle; then every
                file call the window's thread made after its window showed, counted by call and path

SHOT=FILE saves the screen (x_shot.py) a second after the first Refresh of a family scenario.

Each step checks its precondition (the probe answered before it, the injected delay was met, the list or the
preset arrived) and ends the tool with a sentence when it failed. Needs strace, xdotool and python3-pyatspi.
"""
import argparse
import collections
import json
import os
import re
import shutil
import subprocess
import sys
import time

from bus_session import HERE, Session, fail, label_of, load, program_of, table, wait_for

PROBE_STEP_S = 0.05
PANEL_FILES = 200
SLOW_S = 3
HELD_S = 5
PEERS = 3
MANY = 10_000
SHARING = "orlune.settingsSharing.enabled"


# --- the probe, a process of its own in the session ---------------------------------------------------------

def probe(log_path):
    """Asks the program's first window for its extents every 50 ms; one line per answer: asked, answered."""
    import pyatspi
    from atspi_focus import application
    window = application().getChildAtIndex(0)
    component = window.queryComponent()
    with open(log_path, "a") as out:
        out.write(f"STARTED {time.time():.3f}\n")
        out.flush()
        while True:
            asked = time.time()
            try:
                component.getExtents(pyatspi.DESKTOP_COORDS)
                out.write(f"{asked:.3f} {time.time():.3f}\n")
            except Exception as error:  # a call past its time limit: no answer
                out.write(f"NOANSWER {asked:.3f} {time.time():.3f} {str(error)[:60]!r}\n")
            out.flush()
            time.sleep(PROBE_STEP_S)


class Probe:
    def __init__(self, session):
        self.log = os.path.join(session.dir, "probe.log")
        open(self.log, "w").close()
        self.process = subprocess.Popen(["/usr/bin/python3", os.path.abspath(__file__), "probe", self.log],
                                        env=session.env, stderr=open(self.log + ".err", "w"))
        session.listeners.append(self)  # stopped with the session, whatever ends the tool
        wait_for(30, "the probe's first answer", lambda: len(self.answers()) > 0)

    def answers(self):
        out = []
        for line in open(self.log):
            parts = line.split()
            if len(parts) == 2:
                out.append(float(parts[1]))
        if self.process.poll() is not None:
            fail(f"the probe ended: {open(self.log + '.err').read()[-300:]}")
        return out

    def longest_silence(self, start, end):
        """The longest time between two answers from START to END (the last answer before START counts)."""
        answers = self.answers()
        before = [a for a in answers if a < start]
        inside = [a for a in answers if start <= a <= end]
        points = ([before[-1]] if before else [start]) + inside + [end]
        return max(b - a for a, b in zip(points, points[1:]))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)


# --- the files the program reads ----------------------------------------------------------------------------

def settings_file(session):
    return os.path.join(session.env["XDG_CONFIG_HOME"], "Velmo Varovoz", "user-defaults.ini")


def family_folder(session):
    return os.path.join(session.env["XDG_DATA_HOME"], "Orlune", "Settings")


def write_settings(session, sharing):
    path = settings_file(session)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("[General]\n" + (f"{SHARING}=true\n" if sharing else ""))
    hour_ago = time.time() - 3600  # believed at once, as a file nobody is writing
    os.utime(path, (hour_ago, hour_ago))


def write_snapshots(session, count, size):
    folder = family_folder(session)
    os.makedirs(folder, mode=0o700, exist_ok=True)
    for i in range(count):
        app_id = f"member-{i:05d}"
        snapshot = {"schemaVersion": 1,
                    "source": {"appID": app_id, "appName": f"Member {i}", "bundleID": f"net.example.m{i}",
                               "appVersion": "1.0", "appBuild": "1"},
                    "updatedAtUTC": "2025-01-02T03:04:05.678Z",
                    "values": {"station.callsign": "K1ABC", "station.grid": "FN31"}}
        text = json.dumps(snapshot, separators=(",", ":"))
        if size:  # further keys are ignored by every member
            snapshot["padding"] = "x" * max(0, size - len(text) - 14)
            text = json.dumps(snapshot, separators=(",", ":"))
        path = os.path.join(folder, app_id + ".json")
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, 0o600)


def wrapper(session, build, strace_args, log_name=None):
    """A script that starts BUILD's program under strace with STRACE_ARGS (none: as it is)."""
    program = program_of(build)
    path = os.path.join(session.dir, "program.sh")
    if strace_args is None:
        line = f'exec "{program}"'
    else:
        out = os.path.join(session.dir, log_name) if log_name else "/dev/null"
        line = "exec strace -f -qq -o " + shlex_quote(out) + " " + " ".join(strace_args) + f' "{program}"'
    with open(path, "w") as f:
        f.write("#!/bin/sh\n" + line + "\n")
    os.chmod(path, 0o755)
    return path


def shlex_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def program_pid(session):
    """The program's own PID: under strace, strace's child."""
    children = subprocess.run(["pgrep", "-P", str(session.app.pid)], capture_output=True, text=True).stdout.split()
    return int(children[0]) if children else session.app.pid


# --- the steps ----------------------------------------------------------------------------------------------

def over_bus(session, *args, background=False):
    command = ["/usr/bin/python3", os.path.join(HERE, "atspi_edit.py"), *args]
    if background:  # a press whose handler may hold the window's thread: not waited for
        return subprocess.Popen(command, env=session.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    done = session.run(*command, timeout=120)
    if done.returncode != 0:
        fail(f"atspi_edit.py {' '.join(args)}: {done.stderr.strip() or done.stdout.strip()}")
    return done.stdout


def settings_window_shown(session):
    return session.run("xdotool", "search", "--onlyvisible", "--name", "^Settings$").stdout.split()


def peer_entries(session):
    """The rows of the Settings window's "Import from" picker, as told over the bus (None: not found)."""
    done = session.run("/usr/bin/python3", os.path.abspath(__file__), "entries", timeout=120)
    return int(done.stdout) if done.returncode == 0 and done.stdout.strip().isdigit() else None


def entries():
    import pyatspi
    from atspi_focus import application
    for i in range(application().childCount):
        window = application().getChildAtIndex(i)
        if window is None or window.name != "Settings":
            continue
        stack = [window]
        while stack:
            acc = stack.pop()
            if acc.getRole() == pyatspi.ROLE_COMBO_BOX:
                listing = acc.getChildAtIndex(0)
                print(listing.childCount if listing is not None else 0)
                return
            stack.extend(acc.getChildAtIndex(j) for j in range(acc.childCount))
    sys.exit("no picker in a window named Settings")


def timed(probe, start, least, most, what, done):
    """Waits until DONE() holds (MOST seconds at most, then the tool ends naming WHAT) and LEAST seconds have
    passed since START, and gives the probe's longest silence since START."""
    wait_for(most, what, done, step=0.2)
    time.sleep(max(0.0, start + least - time.time()))
    return probe.longest_silence(start, time.time())


def open_settings(session):
    """File ▸ Settings… by keys (Alt+F, then its mnemonic); gives when the keys were sent. Three tries: with no
    window manager a menu may close at once when the pointer crosses it."""
    for _ in range(3):
        session.run("xdotool", "mousemove", "1500", "900")
        session.run("xdotool", "windowfocus", session.window)
        time.sleep(0.5)
        session.key("alt+f")
        time.sleep(0.7)
        start = time.time()
        session.key("s")
        end = time.time() + 30
        while time.time() < end:
            shown = settings_window_shown(session)
            if shown:
                # With no window manager it opens at its least size; shown whole for a screenshot.
                session.run("xdotool", "windowsize", shown[0], "640", "720")
                return start
            time.sleep(0.2)
        session.key("Escape")
    fail("the Settings window did not show after File ▸ Settings… by keys (three tries)")


def family_steps(session, probe, expected, least):
    """Opens the Settings window and presses Refresh twice; the longest silence of each, each step given
    LEAST seconds at least (the reads' own time) and ended once the picker lists every member."""
    rows = expected + 1  # "Choose an app" first
    start = open_settings(session)
    silences = [timed(probe, start, least, 300, f"the picker listing {expected} members after the window opened",
                      lambda: peer_entries(session) == rows)]
    reading = []
    for _ in range(2):
        start = time.time()
        press = over_bus(session, "press", "Refresh available apps", background=True)
        # What the window says while the list is read (its button, once the read has run 0.4 s).
        time.sleep(1)
        reading.append("Reading…" in over_bus(session, "said", "Reading…"))
        if os.environ.get("SHOT") and len(reading) == 1:
            session.run("/usr/bin/python3", os.path.join(HERE, "x_shot.py"), os.environ["SHOT"])
        silences.append(timed(probe, start, least, 300, "the list after Refresh",
                              lambda: press.poll() is not None and peer_entries(session) == rows))
        if press.returncode != 0:
            fail(f"Refresh could not be pressed over the bus: {press.stderr.read().decode()[-300:]}")
    return silences, reading


def injected(session, log_name, pattern, least):
    """Checks that the strace log shows LEAST calls matching PATTERN (the delay was met)."""
    path = os.path.join(session.dir, log_name)
    calls = [line for line in open(path, errors="replace") if re.search(pattern, line)]
    if len(calls) < least:
        fail(f"the injected delay was not met: {len(calls)} call(s) matching {pattern!r} in {path}, "
             f"{least} at least")
    return len(calls)


def run_family(build, many):
    with Session() as session:
        write_settings(session, sharing=True)
        write_snapshots(session, MANY if many else PEERS, 2048 if many else 0)
        folder = family_folder(session)
        if many:
            program = wrapper(session, build, None)
        else:
            program = wrapper(session, build, ["-P", shlex_quote(folder), "-e", "trace=getdents64",
                                               "-e", f"inject=getdents64:delay_exit={SLOW_S * 1_000_000}"],
                              "injected.log")
        session.start_program(program)
        session.settle()
        probe = Probe(session)
        # A listing reads the folder twice (its entries, then its end): two delayed reads per step.
        silences, reading = family_steps(session, probe, MANY if many else PEERS, 5 if many else 2 * SLOW_S + 2)
        if not many:
            injected(session, "injected.log", r"getdents64\(", 6)
        probe.stop()
        return silences, reading


def shimmed(session, build, environment):
    """A script that starts BUILD's program with slow_disk_shim.c preloaded and ENVIRONMENT set."""
    library = os.path.join(session.dir, "slow_disk.so")
    done = subprocess.run(["gcc", "-shared", "-fPIC", "-O2", "-o", library, os.path.join(HERE, "slow_disk_shim.c"),
                           "-ldl"], capture_output=True, text=True)
    if done.returncode != 0:
        fail(f"slow_disk_shim.c did not build: {done.stderr[-300:]}")
    path = os.path.join(session.dir, "program.sh")
    settings = " ".join(f"{key}={shlex_quote(value)}" for key, value in environment.items())
    with open(path, "w") as f:
        f.write(f"#!/bin/sh\n{settings} LD_PRELOAD={shlex_quote(library)} exec \"{program_of(build)}\"\n")
    os.chmod(path, 0o755)
    return path


def run_save(build):
    with Session() as session:
        write_settings(session, sharing=False)
        path = settings_file(session)
        # Every sync and rename slowed (a rename answering late, the file already in place), every open of the
        # settings file held (the shim tells each on stderr).
        program = shimmed(session, build, {"VELMO_SLOW_SYNC_MS": str(SLOW_S * 1000), "VELMO_SLOW_RENAME_AFTER": "1",
                                           "VELMO_HELD_PATH": path,
                                           "VELMO_HELD_MS": str(HELD_S * 1000), "VELMO_HELD_CALLS": "open"})
        session.start_program(program, seconds=120)
        session.settle()
        pid = session.app.pid
        probe = Probe(session)
        over_bus(session, "set", "Preset name", "Q1")
        over_bus(session, "set", "Frequency in MHz", "7.074")
        log = os.path.join(session.dir, "app.log")
        before = len(open(log, errors="replace").readlines())
        start = time.time()
        press = over_bus(session, "press", "Save preset", background=True)

        def stored():
            return press.poll() is not None and "Q1" in open(path, errors="replace").read()
        timed(probe, start, 2, 60, "the preset reaching the settings file", stored)
        time.sleep(HELD_S + 3)  # the looks at the file after the rename, held too
        silence = probe.longest_silence(start, time.time())
        told = open(log, errors="replace").readlines()[before:]
        renames = [line for line in told if line.startswith("slowed rename " + path)]
        held = [line for line in told if line.startswith("held open")]
        if not renames:
            fail("the save made no rename into the settings file: the delay was not met")
        on_window = [line for line in held if line.rstrip().endswith(f"(thread {pid})")]
        probe.stop()
        return [silence, len(renames), len(held), len(on_window)]


def run_stat(build):
    with Session() as session:
        write_settings(session, sharing=False)
        path = settings_file(session)
        program = wrapper(session, build, ["-P", shlex_quote(path), "-e", "trace=%%stat",
                                           "-e", f"inject=%%stat:delay_enter={HELD_S * 1_000_000}"], "injected.log")
        began = time.time()
        session.app_log = open(os.path.join(session.dir, "app.log"), "a")
        session.app = subprocess.Popen([program], env=session.env, stdout=session.app_log, stderr=subprocess.STDOUT)
        while not session.window_id() and time.time() < began + 60:
            if session.app.poll() is not None:
                fail(f"the program ended before its window showed: {open(session.app_log.name).read()[-300:]}")
            time.sleep(0.2)
        stats = injected(session, "injected.log", r"stat", 1)
        if not session.window_id():
            return [None, None, stats]
        to_window = time.time() - began
        session.window = session.window_id()
        probe = Probe(session)
        start = time.time()
        time.sleep(20)
        silence = probe.longest_silence(start, time.time())
        probe.stop()
        return [to_window, silence, injected(session, "injected.log", r"stat", 1)]


def place(path, session_dir):
    """The program's own files (in the session's folders) by name; others by the folder they lie under."""
    if path.startswith(session_dir):
        return path.replace(session_dir, "$SESSION")
    for folder in ("/usr/share/icons", "/usr/share/pixmaps", "/etc/fonts", "/usr/share/fonts", "/sys/class/tty/",
                   "/usr/lib/x86_64-linux-gnu/qt6/plugins", "/usr/share/zoneinfo", "/usr/lib"):
        if path.startswith(folder):
            return folder.rstrip("/") + "/…"
    return path


FILE_CALL = re.compile(r"^(\d+) +(\d\d):(\d\d):(\d\d\.\d+) (\w+)\((.*)")


def panel_in_a_folder(session):
    """Export presets… pressed over the bus, its panel taken into a folder of PANEL_FILES files by its name
    field (the path typed, Return), left there 3 s, then closed by Escape."""
    folder = os.path.join(session.dir, "panel-folder")
    os.makedirs(folder, exist_ok=True)
    for i in range(PANEL_FILES):
        with open(os.path.join(folder, f"preset-{i:03d}.json"), "w") as out:
            out.write("{}")
    press = over_bus(session, "press", "Export presets…", background=True)
    end = time.time() + 30
    while not session.run("xdotool", "search", "--onlyvisible", "--name", "^Export presets").stdout.strip():
        if time.time() > end:
            said = press.stderr.read().decode(errors="replace").strip() if press.poll() is not None else ""
            print(f"the Export presets panel did not show within 30 s of its press {said}; counted without it")
            press.kill()
            return
        time.sleep(0.2)
    panel = session.run("xdotool", "search", "--onlyvisible", "--name", "^Export presets").stdout.split()[0]
    session.run("xdotool", "windowfocus", panel)
    time.sleep(0.5)
    session.key("ctrl+a")
    session.run("xdotool", "type", "--delay", "10", folder + "/")
    session.key("Return")
    time.sleep(3)
    session.key("Escape")
    time.sleep(1)
    session.run("xdotool", "windowfocus", session.window)


def run_strace(build):
    with Session() as session:
        write_settings(session, sharing=True)
        write_snapshots(session, PEERS, 0)
        program = wrapper(session, build, ["-tt", "-y", "-e", "trace=%file,getdents64,inotify_add_watch"],
                          "calls.log")
        shown_at = session.start_program(program, seconds=120)
        pid = program_pid(session)
        session.settle()
        probe = Probe(session)
        family_steps(session, probe, PEERS, 2)
        session.run("xdotool", "key", "--window", settings_window_shown(session)[0], "Escape")
        time.sleep(1)
        session.run("xdotool", "windowfocus", session.window)
        over_bus(session, "set", "Preset name", "Q1")
        over_bus(session, "set", "Frequency in MHz", "7.074")
        over_bus(session, "press", "Save preset")
        wait_for(30, "the preset reaching the settings file",
                 lambda: "Q1" in open(settings_file(session), errors="replace").read())
        panel_in_a_folder(session)
        time.sleep(10)
        probe.stop()
        session.stop_program()
        local = time.localtime(shown_at)
        shown_s = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + (shown_at % 1)
        counted = collections.Counter()
        for line in open(os.path.join(session.dir, "calls.log"), errors="replace"):
            m = FILE_CALL.match(line)
            if not m or int(m.group(1)) != pid:
                continue
            at = int(m.group(2)) * 3600 + int(m.group(3)) * 60 + float(m.group(4))
            if at < shown_s:
                continue
            name, rest = m.group(5), m.group(6)
            # A call on a descriptor names it by the file it holds (-y), the path's own text otherwise.
            paths = [p for p in re.findall(r'"([^"]*)"', rest) if p] or re.findall(r"<([^>]*)>", rest)
            where = paths[0] if paths else rest[:40]
            counted[(name, place(where, session.dir))] += 1
        if not any(int(m.group(1)) == pid for m in map(FILE_CALL.match, open(os.path.join(session.dir, "calls.log"),
                                                                               errors="replace")) if m):
            fail(f"strace recorded no call of the program's thread {pid}: the log does not show the program")
        return counted


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("scenario", choices=["family-slow", "family-many", "save-preset", "stat-hang", "strace"])
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    for tool in ("strace", "xdotool"):
        if not shutil.which(tool):
            fail(f"{tool} is not installed")
    print(f"{args.scenario}: load {load()} at the start")
    rows = []
    for build in args.builds:
        label = label_of(build)
        for run in range(args.runs):
            if args.scenario in ("family-slow", "family-many"):
                silences, reading = run_family(build, args.scenario == "family-many")
                header = ["build", "run", "open (s)", "refresh 1 (s)", "refresh 2 (s)", "\"Reading…\" 1 s after"]
                rows.append([label, run + 1] + [f"{s:.2f}" for s in silences] + ["/".join(map(str, reading))])
            elif args.scenario == "save-preset":
                silence, renames, held, on_window = run_save(build)
                header = ["build", "run", "longest silence (s)", "renames slowed", "opens held",
                          "of them on the window's thread"]
                rows.append([label, run + 1, f"{silence:.2f}", renames, held, on_window])
            elif args.scenario == "stat-hang":
                to_window, silence, stats = run_stat(build)
                header = ["build", "run", "window shown after (s)", "longest silence over 20 s", "stats held"]
                rows.append([label, run + 1, "none within 60 s" if to_window is None else f"{to_window:.1f}",
                             "–" if silence is None else f"{silence:.2f}", stats])
            else:
                counted = run_strace(build)
                own = {key: n for key, n in counted.items() if key[1].startswith("$SESSION")}
                print(f"{label}, run {run + 1}: file calls of the window's thread after its window showed: "
                      f"{sum(counted.values())}, {sum(own.values())} of them on the program's own files")
                by_place = collections.Counter()
                for (name, where), count in counted.items():
                    by_place[where] += count
                for where, count in by_place.most_common():
                    calls = ", ".join(f"{name} {n}" for (name, w), n in sorted(counted.items()) if w == where)
                    print(f"  {count:5d}  {where}  ({calls})")
    if rows:
        table(header, rows)
    print(f"load {load()} at the end")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "probe":
        probe(sys.argv[2])
    elif len(sys.argv) == 2 and sys.argv[1] == "entries":
        entries()
    else:
        main()
