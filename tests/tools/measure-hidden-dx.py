#!/usr/bin/python3
"""A DX Cluster page out of sight under a spot every 0.5 s, for each build folder given, side by side. A test
tool, not part of the suite; each run has its own session (bus_session.py) and its own loopback node
(dx_cluster_test_node from this worktree's build, playing tests/dxcluster/transcripts/spot_trickle.txt: 100
spots at once, then one every 0.5 s, numbered Q1T1, Q1T2, ...):

  tests/tools/measure-hidden-dx.py [--runs N] [--window S] [--stress CPUS] BUILD_DIR [BUILD_DIR...]

Per run (2 unless given), with a listener registered as a screen reader is (every state, property, child and
text change): on Help, unconnected, for WINDOW seconds (20): the events heard and the program's CPU; then the
DX Cluster page connected to the node (fields typed, Connect pressed over the bus), and back on Help for
WINDOW seconds: the events heard (all, and name changes) and the CPU; the page shown for WINDOW seconds: its
CPU; and, back on the page after being away, the newest spot its rows show against the newest the node had
sent. Events and CPU are given per 10 s; "per spot" is the CPU above the unconnected figure divided by the
spots sent meanwhile (the connection's own reading and parsing included: it is not separable in the running
program). --stress runs stress-ng on CPUS workers meanwhile.
"""
import argparse
import os
import re
import subprocess
import time

from bus_session import HERE, ROOT, Session, Stress, fail, label_of, load, program_of, spread, table, wait_for

NODE = os.path.join(ROOT, "build", "tests", "dxcluster", "dx_cluster_test_node")
TRANSCRIPT = os.path.join(ROOT, "tests", "dxcluster", "transcripts", "spot_trickle.txt")
SPOT_MS = 500
FIRST_SPOTS = 100


def over_bus(session, *args):
    done = session.run("/usr/bin/python3", os.path.join(HERE, "atspi_edit.py"), *args, timeout=60)
    if done.returncode != 0:
        fail(f"atspi_edit.py {' '.join(args)}: {done.stderr.strip() or done.stdout.strip()}")
    return done.stdout


def show(session, listener, row):
    after = len(listener.lines())
    session.click_row(row)
    listener.wait_line(f"FOCUS table cell '{row}'", after, 30, f"the focus event of the clicked row {row!r}")


def measured(session, listener, seconds):
    """Events heard (all, name changes) and CPU seconds over the next SECONDS."""
    began, cpu = listener.now(), session.cpu_s()
    time.sleep(seconds)
    used = session.cpu_s() - cpu
    events = [line for line in listener.events_between(began, began + seconds) if " EVENT " in line]
    return len(events), sum("accessible-name" in line for line in events), used


def newest_shown(session):
    numbers = [int(n) for n in re.findall(r"Q1T(\d+)", over_bus(session, "said", "Q1T"))]
    return max(numbers) if numbers else 0


def run(build, window):
    with Session() as session:
        node_out = open(os.path.join(session.dir, "node.port"), "w")
        node = subprocess.Popen([NODE, TRANSCRIPT], stdout=node_out, stderr=subprocess.DEVNULL)
        try:
            port = wait_for(20, "the test node's port",
                            lambda: open(os.path.join(session.dir, "node.port")).read().strip())
            listener = session.listen()
            session.start_program(program_of(build))
            session.settle()
            show(session, listener, "Help")
            time.sleep(2)
            idle = measured(session, listener, window)

            show(session, listener, "DX Cluster")
            time.sleep(1)
            # Typed, as an operator does: a build may judge its fields only on typing.
            for field, text in (("Cluster host", "127.0.0.1"), ("TCP port", port), ("Your callsign", "Q9TEST")):
                over_bus(session, "focus", field)
                session.key("ctrl+a")
                session.run("xdotool", "type", "--delay", "20", text)
            over_bus(session, "press", "Connect")
            connected = time.time()
            wait_for(60, "the node's first spots on the page", lambda: newest_shown(session) >= FIRST_SPOTS,
                     step=0.5)
            show(session, listener, "Help")
            time.sleep(2)
            hidden = measured(session, listener, window)

            show(session, listener, "DX Cluster")
            back = time.time()
            time.sleep(1)
            sent = FIRST_SPOTS + int((back - connected) * 1000 / SPOT_MS)
            newest = newest_shown(session)
            shown = measured(session, listener, window)
            return idle, hidden, shown, newest, sent
        finally:
            node.terminate()
            node.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--window", type=float, default=20)
    parser.add_argument("--stress", type=int, default=0)
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    if not os.access(NODE, os.X_OK):
        fail(f"no test node at {NODE} (build it: scripts/build.sh dx_cluster_test_node)")
    for build in args.builds:
        program_of(build)
    labels = [label_of(build) for build in args.builds]
    per10 = 10 / args.window
    spots = args.window * 1000 / SPOT_MS
    got = {label: {k: [] for k in ("idle_events", "idle_cpu", "events", "names", "cpu", "per_spot", "shown_cpu",
                                   "shown_per_spot", "newest")} for label in labels}
    loads = []
    with Stress(args.stress):
        for n in range(args.runs):
            for build, label in zip(args.builds, labels):
                loads.append(float(load()))
                idle, hidden, shown, newest, sent = run(build, args.window)
                g = got[label]
                g["idle_events"].append(idle[0] * per10)
                g["idle_cpu"].append(idle[2] * per10)
                g["events"].append(hidden[0] * per10)
                g["names"].append(hidden[1] * per10)
                g["cpu"].append(hidden[2] * per10)
                g["per_spot"].append(1000 * (hidden[2] - idle[2]) / spots)
                g["shown_cpu"].append(shown[2] * per10)
                g["shown_per_spot"].append(1000 * (shown[2] - idle[2]) / spots)
                g["newest"].append(f"Q1T{newest} of ~{sent}")
                print(f"{label} run {n + 1}: on Help unconnected {idle[0]} events, {idle[2]:.2f} s CPU; on Help, "
                      f"the page hidden and connected, {hidden[0]} events ({hidden[1]} name changes), "
                      f"{hidden[2]:.2f} s CPU; the page shown {shown[2]:.2f} s CPU, in {args.window:g} s; back on "
                      f"the page the newest spot shown Q1T{newest}, about Q1T{sent} sent", flush=True)
    print(f"\nA spot every 0.5 s; per 10 s unless said; {args.runs} runs a build; load "
          f"{min(loads):.1f}–{max(loads):.1f}{f', stress-ng on {args.stress} CPUs' if args.stress else ''}")
    table(["build", "Help, unconnected: events", "CPU (s)", "Help, page hidden: events", "name changes", "CPU (s)",
           "CPU per spot (ms)", "page shown: CPU (s)", "per spot (ms)", "back on the page: newest shown"],
          [[label, spread(g["idle_events"], digits=0), spread(g["idle_cpu"], digits=2), spread(g["events"], digits=0),
            spread(g["names"], digits=0), spread(g["cpu"], digits=2), spread(g["per_spot"], digits=2),
            spread(g["shown_cpu"], digits=2), spread(g["shown_per_spot"], digits=2), "; ".join(g["newest"])]
           for label, g in got.items()])


if __name__ == "__main__":
    main()
