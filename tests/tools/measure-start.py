#!/usr/bin/python3
"""What a start tells the accessibility bus, for each build folder given, side by side. A test tool, not part
of the suite; each start has its own session (bus_session.py):

  tests/tools/measure-start.py [--starts N] [--after S] [--contacts N] [--stress CPUS] BUILD_DIR [BUILD_DIR...]

For every build, alternated, STARTS times (3 unless given), two starts over a logbook of CONTACTS (250) with
notes in two short lines:
  1. a listener registered as a screen reader is (every state, property, child and text change) from before
     the start: the events heard from the program's start until AFTER seconds (15) after its window shows, of
     them the name changes (accessible-name) and description changes;
  2. a listener that also reads each object it is told about, as a screen reader does (atspi_focus.py watch
     --reads): the window given the keyboard focus as soon as it shows (as a window manager does), and the
     seconds from then until the listener hears the window's activation (window:activate) and the first
     focus event: a listener that reads what it is told hears the focus only after what came before it.
--stress runs stress-ng on CPUS workers meanwhile.
"""
import argparse
import os
import subprocess
import time

from bus_session import HERE, Session, Stress, fail, label_of, load, program_of, spread, table, wait_for


def logbook(session, contacts):
    subprocess.run(["python3", os.path.join(HERE, "write-noted-logbook.py"), session.logbook, str(contacts)],
                   check=True)


def counted(build, contacts, after):
    with Session() as session:
        logbook(session, contacts)
        listener = session.listen()
        started = listener.now()
        shown = session.start_program(program_of(build)) - listener.since
        time.sleep(max(0.0, shown + after - listener.now()))
        lines = listener.events_between(started, shown + after)
        events = [line for line in lines if " EVENT " in line]
        return (len(events), sum("accessible-name" in line for line in events),
                sum("accessible-description" in line for line in events), shown - started)


def first_focus(build, contacts):
    with Session() as session:
        logbook(session, contacts)
        listener = session.listen("reads", reads=True)
        session.start_program(program_of(build))
        given = listener.now()
        session.run("xdotool", "windowfocus", session.window)  # as a window manager gives a new window the focus

        def heard():
            active = None
            for line in listener.lines():
                parts = line.split()
                if len(parts) > 1 and parts[1] == "ACTIVE" and active is None:
                    active = float(parts[0])
                elif len(parts) > 1 and parts[1] == "FOCUS" and active is not None:
                    return active, float(parts[0])
            return None

        active, focus = wait_for(60, "the first focus event after the window's activation", heard)
        return focus - given, active - given


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--starts", type=int, default=3)
    parser.add_argument("--after", type=float, default=15)
    parser.add_argument("--contacts", type=int, default=250)
    parser.add_argument("--stress", type=int, default=0)
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    if args.starts < 1:
        fail("--starts must be 1 or more")
    for build in args.builds:
        program_of(build)
    labels = [label_of(build) for build in args.builds]
    got = {label: {"events": [], "names": [], "descriptions": [], "window": [], "focus": [], "active": []}
           for label in labels}
    loads = []
    with Stress(args.stress):
        for start in range(args.starts):
            for build, label in zip(args.builds, labels):
                loads.append(float(load()))
                events, names, descriptions, window = counted(build, args.contacts, args.after)
                focus, active = first_focus(build, args.contacts)
                for key, value in zip(got[label], (events, names, descriptions, window, focus, active)):
                    got[label][key].append(value)
                print(f"{label} start {start + 1}: {events} events, {names} name changes, {descriptions} "
                      f"description changes, window after {window:.2f} s; reading listener, after the keyboard "
                      f"focus was given: first focus {focus:.3f} s, activation {active:.3f} s", flush=True)
    print(f"\nFrom the program's start until {args.after:g} s after its window showed, {args.contacts} contacts, "
          f"{args.starts} starts a build; the reading listener's times from the keyboard focus given; "
          f"load {min(loads):.1f}–{max(loads):.1f}"
          f"{f', stress-ng on {args.stress} CPUs' if args.stress else ''}")
    table(["build", "events", "name changes", "description changes", "window shown after (s)",
           "reading listener: first focus (s)", "… activation (s)"],
          [[label, spread(g["events"], digits=0), spread(g["names"], digits=0), spread(g["descriptions"], digits=0),
            spread(g["window"], digits=2), spread(g["focus"]), spread(g["active"])] for label, g in got.items()])


if __name__ == "__main__":
    main()
