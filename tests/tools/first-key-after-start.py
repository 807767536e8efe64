#!/usr/bin/python3
"""The first key after a start on a loaded machine: for each build folder given, RUNS starts (5 unless given)
under stress-ng on CPUS workers (8 unless given); in each, a Tab typed at a moment from 4 to 10 s after the
window showed (the same moments for every build, each moment for every build in turn) and the time until a listener on the bus hears the focus
move. With --perf FILE the first run of each build records the window's thread for its first 12 s (perf
record -g), for `perf report`. A test tool, not part of the suite; needs xdotool, stress-ng, perf for
--perf, and python3-pyatspi; each run has its own session (bus_session.py):

  tests/tools/first-key-after-start.py [--runs N] [--cpus N] [--perf FILE] BUILD_DIR [BUILD_DIR...]
"""
import argparse
import os
import random
import subprocess
import time

from bus_session import Session, Stress, label_of, load, program_of, spread, table, wait_for


def one_start(program, at, perf=None):
    with Session() as session:
        listener = session.listen("focus")
        shown = session.start_program(program, seconds=120)
        session.run("xdotool", "windowfocus", session.window)
        recorder = None
        if perf:
            recorder = subprocess.Popen(["perf", "record", "-g", "-o", perf, "-t", str(session.app.pid), "--",
                                         "sleep", "12"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(max(0.0, shown + at - time.time()))
        typed = listener.now()
        session.key("Tab")

        def heard_after():
            for line in listener.lines():
                if " FOCUS " in line and float(line.split()[0]) >= typed:
                    return float(line.split()[0])
            return None
        heard = wait_for(60, "the focus move after the first Tab", heard_after, step=0.02)
        if recorder:
            recorder.wait(timeout=60)
        return heard - typed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpus", type=int, default=8)
    parser.add_argument("--perf", default=None)
    args = parser.parse_args()
    moments = [random.Random(run).uniform(4, 10) for run in range(args.runs)]
    waits = {build: [] for build in args.builds}
    with Stress(args.cpus):
        # Each moment for every build in turn, so the builds share the machine's changes of load.
        for run, at in enumerate(moments):
            for build in args.builds:
                perf = f"{args.perf}.{label_of(build)}" if args.perf and run == 0 else None
                waits[build].append(one_start(program_of(build), at, perf))
                print(f"{label_of(build)} run {run + 1}: Tab at {at:.1f} s heard after {waits[build][-1]:.2f} s "
                      f"(load {load()})", flush=True)
    rows = [[label_of(build), spread(w, " s", 2), f"{max(w):.2f} s", sum(x > 1 for x in w)]
            for build, w in waits.items()]
    table(["build", "first Tab heard after", "longest", "over 1 s"], rows)


if __name__ == "__main__":
    main()
