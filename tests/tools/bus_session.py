"""A private accessibility session for the measurement tools (measure-*.py): its own X server, buses and
folders (atspi-session.sh), a listener registered as a screen reader is (atspi_focus.py watch), and the
program of a build folder started and stopped by its PID. Every wait has a limit and ends the tool with a
sentence; BUS_TOOLS_PATIENCE (a factor) stretches the limits on a machine loaded on purpose.
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PATIENCE = float(os.environ.get("BUS_TOOLS_PATIENCE", "1"))
TITLE = "^Velmo Varovoz$"
# The sidebar's rows, in order.
PAGES = ["Station", "DX Cluster", "FT8 / FT4", "CW Station", "Voice Keyer", "Radio Screen", "CAT Connection",
         "Network Check", "Telemetry", "CAT Studio", "Firmware Library", "Logbook", "Help"]


def fail(sentence):
    sys.exit(f"{os.path.basename(sys.argv[0])}: {sentence}")


def require(*tools, pyatspi=False):
    """Ends the tool with a sentence when a program it runs (TOOLS), or the bus's Python binding, is missing."""
    for tool in tools:
        if shutil.which(tool) is None:
            fail(f"{tool} is not installed (scripts/setup.sh lists it)")
    if pyatspi and subprocess.run(["/usr/bin/python3", "-c", "import pyatspi"], capture_output=True).returncode != 0:
        fail("python3-pyatspi is not installed")


def wait_for(seconds, what, check, step=0.05):
    """Calls CHECK until it gives something true, and gives that; after SECONDS (stretched by PATIENCE) ends
    the tool with "WHAT did not happen within N s"."""
    end = time.time() + seconds * PATIENCE
    while True:
        got = check()
        if got:
            return got
        if time.time() > end:
            fail(f"{what} did not happen within {seconds * PATIENCE:g} s")
        time.sleep(step)


def program_of(build):
    program = os.path.join(os.path.abspath(build), "velmo-varovoz")
    if not os.access(program, os.X_OK):
        fail(f"no program in the build folder {build} (build it: scripts/build.sh velmo-varovoz)")
    return program


def label_of(build):
    """A build folder's name in a table: its worktree's commit, or the folder itself."""
    try:
        commit = subprocess.run(["git", "-C", os.path.dirname(os.path.abspath(build)), "rev-parse", "--short",
                                 "HEAD"], capture_output=True, text=True, timeout=10).stdout.strip()
    except (OSError, subprocess.TimeoutExpired):
        commit = ""
    return commit or os.path.basename(os.path.abspath(build))


def spread(values, unit="", digits=3):
    """Median (lowest–highest) of VALUES, or "–" for none."""
    if not values:
        return "–"
    f = f"{{:.{digits}f}}"
    if len(values) == 1:
        return f.format(values[0]) + unit
    return f"{f.format(statistics.median(values))}{unit} ({f.format(min(values))}–{f.format(max(values))})"


def table(header, rows):
    widths = [max(len(str(row[i])) for row in [header] + rows) for i in range(len(header))]
    for row in [header, ["-" * w for w in widths]] + rows:
        print("  ".join(str(cell).ljust(width) for cell, width in zip(row, widths)).rstrip())


def load():
    return open("/proc/loadavg").read().split()[0]


class Stress:
    """stress-ng on CPUS workers for the life of the block (none for 0), stopped by its PID."""

    def __init__(self, cpus):
        self.cpus, self.process = cpus, None

    def __enter__(self):
        if self.cpus:
            if not shutil.which("stress-ng"):
                fail("stress-ng is not installed (apt-get install stress-ng)")
            self.process = subprocess.Popen(["stress-ng", "--cpu", str(self.cpus), "--timeout", "3600s"],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(5)  # the load average takes it in
        return self

    def __exit__(self, *_):
        if self.process:
            self.process.send_signal(signal.SIGINT)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()


class Listener:
    """atspi_focus.py watch LOG [--reads]: focus arrivals (and window activations) in LOG, every event in
    LOG.events, each line starting with the seconds since `since` (the wall clock)."""

    def __init__(self, session, name, reads):
        self.log = os.path.join(session.dir, name + ".log")
        self.events = self.log + ".events"
        open(self.log, "w").close()
        open(self.events, "w").close()
        self.err = open(self.log + ".err", "w")
        self.process = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "atspi_focus.py"), "watch",
                                         self.log] + (["--reads"] if reads else []), env=session.env,
                                        stderr=self.err)

        def started():
            if self.process.poll() is not None:
                fail(f"the listener ended: {open(self.log + '.err').read()[-300:]}")
            for line in open(self.log):
                if "WATCHING since" in line:
                    return float(line.split()[-1])
            return None

        self.since = wait_for(20, "the listener's start", started)

    def now(self):
        return time.time() - self.since

    def lines(self, path=None):
        with open(path or self.log, encoding="utf-8", errors="replace") as f:
            return f.readlines()

    def wait_line(self, needle, after, seconds, what):
        """The time of the first line of LOG past line AFTER that holds NEEDLE, waited for SECONDS."""
        def heard():
            for line in self.lines()[after:]:
                if needle in line:
                    return float(line.split()[0]) or 1e-9
            return None
        return wait_for(seconds, what, heard, step=0.02)

    def events_between(self, start, end):
        """The event lines (EVENT, FOCUS, ACTIVE) with a time in [START, END)."""
        out = []
        for line in self.lines(self.events):
            try:
                at = float(line.split()[0])
            except (ValueError, IndexError):
                continue
            if start <= at < end:
                out.append(line)
        return out

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()


class Session:
    """One private session; used as `with Session() as s:`. Its folder is removed at the end unless
    BUS_TOOLS_KEEP is set."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="vv-bus.", dir="/tmp")
        done = subprocess.run([os.path.join(HERE, "atspi-session.sh"), "start", self.dir],
                              env={**os.environ, "PROGRAM": "none"}, capture_output=True, text=True)
        if done.returncode != 0:  # atspi-session.sh has stopped what it had started
            shutil.rmtree(self.dir, ignore_errors=True)
            fail(f"the session did not start: {done.stderr.strip()}")
        dump = subprocess.run(["bash", "-c", f". '{self.dir}/env.sh' && env -0"], capture_output=True,
                              check=True).stdout.decode()
        self.env = dict(item.split("=", 1) for item in dump.split("\0") if "=" in item)
        self.app = None
        self.listeners = []
        self.logbook = os.path.join(self.env["XDG_DATA_HOME"], "Velmo Varovoz", "logbook-v1.json")
        os.makedirs(os.path.dirname(self.logbook), exist_ok=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        for listener in self.listeners:
            listener.stop()
        self.stop_program()
        subprocess.run([os.path.join(HERE, "atspi-session.sh"), "stop", self.dir], capture_output=True)
        if not os.environ.get("BUS_TOOLS_KEEP"):
            shutil.rmtree(self.dir, ignore_errors=True)

    def listen(self, name="focus", reads=False):
        listener = Listener(self, name, reads)
        self.listeners.append(listener)
        return listener

    def run(self, *command, timeout=30):
        try:
            return subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=timeout * PATIENCE)
        except subprocess.TimeoutExpired:
            fail(f"{' '.join(command)} did not end within {timeout * PATIENCE:g} s")

    def window_id(self):
        out = self.run("xdotool", "search", "--onlyvisible", "--name", TITLE).stdout.split()
        return out[0] if out else None

    def start_program(self, program, seconds=60):
        """Starts PROGRAM and gives the wall-clock time its window was first seen."""
        self.app_log = open(os.path.join(self.dir, "app.log"), "a")
        self.app = subprocess.Popen([program], env=self.env, stdout=self.app_log, stderr=subprocess.STDOUT)

        def shown():
            if self.app.poll() is not None:
                fail(f"the program ended (status {self.app.returncode}) before its window showed: "
                     f"{open(os.path.join(self.dir, 'app.log')).read()[-300:]}")
            return self.window_id()

        self.window = wait_for(seconds, "the program's window showing", shown)
        at = time.time()
        self.run("xdotool", "windowsize", self.window, "1600", "1000")
        return at

    def stop_program(self):
        if self.app and self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(timeout=30 * PATIENCE)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
        self.app = None

    def key(self, *keys):
        self.run("xdotool", "key", *keys)

    def click_row(self, name):
        """Clicks the sidebar row NAME (its page shown, the row focused)."""
        done = self.run("/usr/bin/python3", os.path.join(HERE, "atspi_focus.py"), "where", name, timeout=60)
        if done.returncode != 0:
            fail(f"no shown sidebar row {name!r}: {done.stderr.strip()}")
        x, y = done.stdout.split()
        self.run("xdotool", "mousemove", x, y, "click", "1")

    def rss_mb(self):
        for line in open(f"/proc/{self.app.pid}/status"):
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
        return float("nan")

    def settle(self, seconds=120):
        """Waits until the program has used under 5 % of a core for a whole second (its start's reading and
        building done), SECONDS at most."""
        def quiet():
            before = self.cpu_s()
            time.sleep(1)
            return self.cpu_s() - before < 0.05
        wait_for(seconds, "the program's settling after its start (under 5 % of a core for a second)", quiet, step=0)

    def cpu_s(self):
        """CPU seconds the program has used (user and system)."""
        fields = open(f"/proc/{self.app.pid}/stat").read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
