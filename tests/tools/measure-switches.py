#!/usr/bin/python3
"""First and later switches to the Logbook against Help's in the same run, over the accessibility bus, with a
listener registered as a screen reader is (every state, property, child and text change) that reads each
object it is told about, as a screen reader does, for each build folder given, side by side. A test tool, not
part of the suite; each run has its own session (bus_session.py):

  tests/tools/measure-switches.py [--rounds N] [--counts 250,10000]
      [--notes line:150,line:300,line:600,line:1000,lines:300] [--stress CPUS] BUILD_DIR [BUILD_DIR...]

For every count of contacts and notes shape (write-noted-logbook.py: "line:N" one line of N characters,
"lines:N" the same broken every 16, "two" two short lines) and every build, alternated: a fresh start over
that logbook, left until settled (under 5 % of a core for a second), the Station's sidebar row clicked (the
page shown at start), End to Help (its first show), then ROUNDS times (4 unless given) Up to the Logbook and
Down to Help. Each switch is timed from the key to the new row's focus event as the listener hears it; the
events heard between the key and that focus event are counted. The first show of each page is shown apart
from the later ones; a logbook over the 10,000,000
bytes the program reads is marked refused (10,000 contacts with notes of 1,000 characters). --stress runs
stress-ng on CPUS workers meanwhile.
"""
import argparse
import os
import subprocess
import time

from bus_session import HERE, Session, Stress, fail, label_of, load, program_of, spread, table

MAXIMUM_BYTES = 10_000_000  # the largest logbook the program reads (LocalLogbookStore::maximumBytes)
SETTLE_S = 1.5  # after a switch, before the next key: the page's own work after its focus event


def switch(session, listener, key, row):
    """Seconds from KEY to the focus event of sidebar row ROW, and the events heard in between."""
    after = len(listener.lines())
    pressed = listener.now()
    session.key(key)
    heard = listener.wait_line(f"FOCUS table cell '{row}'", after, 30, f"the focus event of the row {row!r}")
    before = sum(1 for line in listener.events_between(pressed, heard) if " EVENT " in line)
    time.sleep(SETTLE_S)
    return heard - pressed, before


def run(build, count, notes, rounds):
    with Session() as session:
        subprocess.run(["python3", os.path.join(HERE, "write-noted-logbook.py"), session.logbook, str(count),
                        notes], check=True, stderr=subprocess.DEVNULL)
        size = os.path.getsize(session.logbook)
        listener = session.listen(reads=True)
        session.start_program(program_of(build))
        session.settle()  # the logbook read and the pages built ahead after the window's first paint
        after = len(listener.lines())
        # The row of the page shown at start takes the focus without a switch.
        session.click_row("Station")
        listener.wait_line("FOCUS tree 'Pages'", after, 30, "the focus event of the sidebar after its click")
        time.sleep(2)
        result = {"refused": size > MAXIMUM_BYTES and f"file of {size / 1e6:.1f} MB refused", "first": None,
                  "later": [], "help": [], "first_events": None, "later_events": [],
                  "help_events": []}
        result["help_first"], result["help_first_events"] = switch(session, listener, "End", "Help")
        for round_ in range(rounds):
            seconds, events = switch(session, listener, "Up", "Logbook")
            if round_ == 0:
                result["first"], result["first_events"] = seconds, events
            else:
                result["later"].append(seconds)
                result["later_events"].append(events)
            seconds, events = switch(session, listener, "Down", "Help")
            result["help"].append(seconds)
            result["help_events"].append(events)
        return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=4)
    parser.add_argument("--counts", default="250,10000")
    parser.add_argument("--notes", default="line:150,line:300,line:600,line:1000,lines:300")
    parser.add_argument("--stress", type=int, default=0)
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    if args.rounds < 2:
        fail("--rounds must be 2 or more: the first switch is shown apart from the later ones")
    for build in args.builds:
        program_of(build)
    labels = [label_of(build) for build in args.builds]
    rows = []
    loads = []
    with Stress(args.stress):
        for count in [int(c) for c in args.counts.split(",")]:
            for notes in args.notes.split(","):
                for build, label in zip(args.builds, labels):
                    loads.append(float(load()))
                    r = run(build, count, notes, args.rounds)
                    shape = notes + (f" ({r['refused']})" if r["refused"] else "")
                    rows.append([label, f"{count:,}", shape, f"{r['first']:.3f}", f"{r['help_first']:.3f}",
                                 spread(r["later"]), spread(r["help"]),
                                 f"{r['first_events']} / {r['help_first_events']} / "
                                 f"{spread(r['later_events'], digits=0)} / {spread(r['help_events'], digits=0)}"])
                    print("  ".join(rows[-1]), flush=True)
    print(f"\nSwitches over the bus, key to the row's focus event, in seconds; {args.rounds} rounds a start "
          f"(one start per row); load {min(loads):.1f}–{max(loads):.1f}"
          f"{f', stress-ng on {args.stress} CPUs' if args.stress else ''}")
    table(["build", "contacts", "notes", "Logbook's first", "Help's first", "later to Logbook", "later to Help",
           "events before the focus: Logbook's first / Help's first / later Logbook / later Help"], rows)


if __name__ == "__main__":
    main()
